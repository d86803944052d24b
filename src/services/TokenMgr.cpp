#include "services/TokenMgr.h"

#include "core/Guarded.h"
#include "core/HostCallScope.h"
#include "core/Json.h"
#include "core/LastError.h"
#include "core/LibraryRun.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/TimePrint.h"
#include "params/JsonReader.h"

namespace {
constexpr int kBatchSize = 10;
constexpr size_t kLateRefill = 4;
constexpr size_t kEarlyRefill = 20;
constexpr std::chrono::seconds kTokenLifetime = 5h;

constexpr const char* kServiceCodes =
    "(common error -1; database error -2;param error -3;excute exception -4;        Session dosn't exist -5;"
    "No permission -6; cache exception -7; Token expired -8; share invalid -9; get Token over limited -10;"
    "         HDsignCode check error -101;)";

uint32_t Now()
{
    return static_cast<uint32_t>(WPX_TimeNowSeconds());
}

void ReadTokens(std::string_view answer, std::deque<TokenInfo>& batch)
{
    Json::Value root;
    if (!ParseJson(answer, root))
        return;
    const Json::Value& tokens = CJsonReader(root).Member("tokenArray");
    if (!tokens.isArray())
        return;

    LOG_INFO("the Authentication Server distribute token num: %d", static_cast<int>(tokens.size()));
    for (const Json::Value& token : tokens)
    {
        if (!token.isString())
        {
            LOG_ERROR("error, Token[%d] is not string", static_cast<int>(batch.size()));
            return;
        }
        batch.push_back({token.asString(), Now()});
    }
}
} // namespace

CTokenMgr& CTokenMgr::GetInstance()
{
    return WPX_Immortal<CTokenMgr>();
}

int CTokenMgr::GetOneTokenEx(const std::string& clientSession, std::string& token)
{
    return GetToken(clientSession, kLateRefill, token);
}

int CTokenMgr::GetOneToken(const std::string& tokenUrl, const std::string& authUrl,
                           const std::string& clientSession, std::string& token)
{
    {
        WPX_Guard guard(&m_lock);
        m_tokenUrl = tokenUrl;
        m_authUrl = authUrl;
    }
    return GetToken(clientSession, kEarlyRefill, token);
}

int CTokenMgr::GetTkToken(const std::string& serial, int channel, int businessType, std::string& token)
{
    LOG_INFO(" CTokenMgr::GetTkToken");
    const auto callback = m_fnGetTkToken.Get();
    if (!callback)
        return -1;

    char answer[QV_TK_TOKEN_SIZE] = {};
    const CHostCallScope scope;
    if (const int result = callback(serial.c_str(), channel, businessType, answer); result != 0)
    {
        LOG_ERROR(" GetTkToken error = %d", result);
        return -1;
    }
    token = FieldText(answer);
    return 0;
}

int CTokenMgr::ClearTokens()
{
    WPX_Guard guard(&m_lock);
    m_tokens.clear();
    return 0;
}

void CTokenMgr::WaitForRefill()
{
    WPX_Guard guard(&m_refillLock);
    m_refillThread.Join();
}

int CTokenMgr::GetToken(const std::string& clientSession, size_t refillThreshold, std::string& token)
{
    WPX_Guard guard(&m_lock);
    if (!m_clientSession.empty() && m_clientSession != clientSession)
    {
        LOG_INFO("Client session mismatch, reacquiring");
        m_tokens.clear();
    }
    m_clientSession = clientSession;
    const size_t pooled = m_tokens.size();
    LOG_INFO("%s: %d", "Remaining tokens in queue", static_cast<int>(pooled));
    std::optional<std::string> taken = TakeFreshToken();
    guard.Release();

    if (pooled > 0 && pooled < refillThreshold)
        StartRefill(clientSession);

    // A requester serves itself from its own batch, which other requesters therefore cannot use up.
    for (int fetches = pooled == 0 ? 2 : 1; !taken && fetches > 0; --fetches)
    {
        Tokens batch;
        if (FetchBatch(clientSession, batch) != 0)
            return -1;
        if (batch.empty())
            continue;
        taken = std::move(batch.front().token);
        batch.pop_front();
        AddToPool(clientSession, batch);
    }

    if (!taken || taken->empty())
        return Fail(QV_ERROR_NO_TOKEN);
    token = std::move(*taken);
    return 0;
}

std::optional<std::string> CTokenMgr::TakeFreshToken()
{
    while (!m_tokens.empty())
    {
        TokenInfo oldest = std::move(m_tokens.front());
        m_tokens.pop_front();
        if (static_cast<int32_t>(Now() - oldest.fetchTime) <= kTokenLifetime.count())
            return std::move(oldest.token);
        LOG_INFO("token timeout");
    }
    return std::nullopt;
}

int CTokenMgr::FetchBatch(const std::string& clientSession, Tokens& batch) const
{
    const CTimePrint timer("Get Tokens");
    if (clientSession.empty())
    {
        LOG_ERROR("clientsession is null");
        return Fail(QV_ERROR_NO_TOKEN_SOURCE, "clientsession is null");
    }
    const auto callback = m_fnGetToken.Get();
    if (!callback)
    {
        LOG_ERROR("m_fnGetToken is null");
        return Fail(QV_ERROR_NO_TOKEN_SOURCE);
    }

    char answer[QV_TOKEN_ANSWER_SIZE] = {};
    const CHostCallScope scope;
    if (const int result = callback(clientSession.c_str(), kBatchSize, answer); result != 0)
    {
        LOG_ERROR("%s: %d%s", "Authentication Server return ", result, kServiceCodes);
        return Fail(static_cast<int>(int64_t{QV_ERROR_BASE_TOKEN} + result));
    }
    ReadTokens(FieldText(answer), batch);
    return 0;
}

void CTokenMgr::AddToPool(const std::string& clientSession, const Tokens& batch)
{
    // The account may have changed while the host was answering.
    WPX_Guard guard(&m_lock);
    if (m_clientSession == clientSession)
        m_tokens.insert(m_tokens.end(), batch.begin(), batch.end());
}

void CTokenMgr::StartRefill(const std::string& clientSession)
{
    if (m_refilling.exchange(true))
        return;

    const auto refill = [this, clientSession] {
        Guarded([&] {
            if (Tokens batch; FetchBatch(clientSession, batch) == 0)
                AddToPool(clientSession, batch);
        });
        m_refilling = false;
    };
    WPX_Guard guard(&m_refillLock);
    if (!CLibraryRun::Runs()) // the requester fetches its own batch all the same
        m_refilling = false;
    else if (!m_refillThread.Start("TokenRefill", refill))
    {
        LOG_ERROR("Create GetToken thread failed!");
        m_refilling = false;
    }
}
