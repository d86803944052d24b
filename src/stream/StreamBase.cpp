#include "stream/StreamBase.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"
#include "services/OperationCodeMgr.h"
#include "services/TokenMgr.h"
#include "units/CorvaRecords.h"

#include <json/value.h>

#include <limits>

namespace {
constexpr size_t kLongestToken = 1024;
constexpr char kNoToken[] = "NULL";

// Sets `cost` to the milliseconds that its scope took.
class CCostScope
{
public:
    explicit CCostScope(uint32_t& cost) : m_cost(cost) {}
    ~CCostScope() { m_cost = WPX_GetTimeTick() - m_start; }

private:
    uint32_t& m_cost;
    const uint32_t m_start = WPX_GetTimeTick();
};

int TakeToken(const std::string& clientSession, const TkTokenInfo& tkInfo, std::string& token)
{
    CTokenMgr& tokens = CTokenMgr::GetInstance();
    return tokens.UsesTkToken() ? tokens.GetTkToken(tkInfo.serial, tkInfo.channel, tkInfo.type, token)
                                : tokens.GetOneTokenEx(clientSession, token);
}

int FailToken(const char* what, const std::string& clientId, const std::string& serial,
              const std::string& url)
{
    LOG_ERROR("%s. clientId:%s, devSerial:%s, tokenUrl:%s", what, Masked(clientId).c_str(), serial.c_str(),
              url.substr(0, url.find('?')).c_str());
    return -1;
}

std::string UsableToken(const std::string& token)
{
    if (!token.empty() && token.size() <= kLongestToken)
        return token;
    LOG_ERROR("token length error:%zu, token:%s", token.size(), Masked(token).c_str());
    return kNoToken;
}

TkTokenInfo::Type TokenType(const StreamOpenParam& param)
{
    if (param.method != StreamMethod::PreP2P && param.method != StreamMethod::Direct)
        return TkTokenInfo::kNone;
    if (!param.IsPlayback())
        return TkTokenInfo::kPreview;
    const bool download =
        param.method == StreamMethod::PreP2P && param.businessClass == BusinessClass::P2PDownload;
    return download ? TkTokenInfo::kP2PDownload : TkTokenInfo::kPlayback;
}
} // namespace

CStreamBase::CStreamBase() : m_startTick(GetTickCount()) {}

int CStreamBase::GetStream(int session, StreamRequest& request, bool retry)
{
    if (!retry)
        InitStatistic(request);
    return StartAndBook(session, request, retry);
}

int CStreamBase::StartAndBook(int session, StreamRequest& request, bool retry)
{
    Step start;
    int result = 0;
    {
        const CCostScope cost(start.cost);
        result = Start(session, request);
    }
    if (result != 0)
        start.error = GetSDKLastError();

    const WPX_Guard guard(&m_lock);
    Booked(retry).start = start;
    return result;
}

int CStreamBase::Play(int, const char*, const char*, float)
{
    return 0;
}

int CStreamBase::ChangeRange(int, const char*)
{
    return 0;
}

void CStreamBase::InitStatistic(StreamRequest&)
{
    const WPX_Guard guard(&m_lock);
    m_firstAttempt = {};
    m_retryAttempt = {};
}

int CStreamBase::GetErrorInfo(int& code, std::string& detail) const
{
    code = GetSDKLastError();
    detail = GetSDKLastErrorMsg();
    return 0;
}

bool CStreamBase::TakeRetry()
{
    if (m_retryCount == 0)
        return false;
    --m_retryCount;
    return IsRetryableError();
}

int CStreamBase::ReGetStreamOfCodeExpire(int session, StreamRequest& request)
{
    return GetStream(session, request, /*retry=*/true);
}

int CStreamBase::ReGetStreamOfTokenExpire(int session, StreamRequest& request)
{
    CTokenMgr::GetInstance().ClearTokens();
    return GetStream(session, request, /*retry=*/true);
}

void CStreamBase::ResetStartTick()
{
    m_startTick = GetTickCount();
}

void CStreamBase::SetTraceId(std::string traceId)
{
    const WPX_Guard guard(&m_setupLock);
    m_traceId = std::move(traceId);
}

std::string CStreamBase::GetTraceId() const
{
    const WPX_Guard guard(&m_setupLock);
    return m_traceId;
}

int CStreamBase::GetOperationCodeAndKey(StreamOpenParam& param, uint32_t& cost, bool retry)
{
    const CCostScope scope(cost);
    OperationCodeInfo info = MakeOperationCodeInfo(DeviceKey(param.device));

    COperationCodeMgr& codes = COperationCodeMgr::GetInstance();
    const int result =
        retry ? codes.ReGetOperationCode(param.clientId.c_str(), &info)
              : codes.getOperationCodeAndKey(param.clientId, param.server.casIP, param.server.casPort, &info);
    if (result != 0)
    {
        LOG_ERROR("%s: %d", "设备操作码获取失败,获取方式", retry);
        return -1;
    }
    param.operationCode = FieldText(info.operationCode);
    param.operationKey = FieldText(info.key);
    return 0;
}

int CStreamBase::GetToken(StreamOpenParam& param, uint32_t& cost)
{
    const CCostScope scope(cost);
    const ServerInfoV17& server = param.server;
    const TkTokenInfo tkInfo{param.device.Serial, ChannelNumber(param.device), TokenType(param)};

    std::string token;
    if (TakeToken(param.clientId, tkInfo, token) != 0)
        return FailToken("向认证服务器获取token失败", param.clientId, tkInfo.serial, server.tokenUrl);
    param.streamToken = UsableToken(token);

    if (param.device.useProxyVTDU == 0 || param.playStreamType == QV_ROUTE_RELAY_ONLY)
    {
        param.proxyToken.clear();
        return 0;
    }
    token.clear();
    if (CTokenMgr& tokens = CTokenMgr::GetInstance(); tokens.UsesTkToken())
        tokens.GetTkToken(tkInfo.serial, tkInfo.channel, tkInfo.type, token);
    else if (tokens.GetOneToken(server.tokenUrl, server.tokenAuthUrl, param.clientId, token) != 0)
        return FailToken("向认证服务器获取proxy使用的token失败", param.clientId, tkInfo.serial,
                         server.tokenUrl);
    param.proxyToken = UsableToken(token);
    return 0;
}

int CStreamBase::GetTokenByParam(const std::string& tokenUrl, const std::string& clientSession,
                                 const TkTokenInfo& tkInfo, std::string& token, uint32_t& cost)
{
    const CCostScope scope(cost);
    if (TakeToken(clientSession, tkInfo, token) != 0)
        return FailToken("向认证服务器获取token失败", clientSession, "", tokenUrl);
    if (!token.empty())
        return 0;
    token = kNoToken;
    return -1;
}

StreamOpenParam* CStreamBase::RequireDeviceParam(StreamRequest& request)
{
    StreamOpenParam* param = request.DeviceParam();
    if (!param)
        Fail(QV_ERROR_BAD_ARGUMENT);
    return param;
}

bool CStreamBase::IsRange(const char* begin, const char* end) const
{
    if (!begin || !end)
        LOG_ERROR("TraceId:%s param error", GetTraceId().c_str());
    return begin && end;
}

int CStreamBase::ChannelNumber(const DevInfoV17& device)
{
    if (device.StrChannelNo.empty())
        return device.Channel;
    const std::optional<int64_t> number = ParseInteger(device.StrChannelNo);
    if (number && *number >= 0 && *number <= std::numeric_limits<int>::max())
        return static_cast<int>(*number);
    LOG_ERROR("invalid_argument error: %s szChannel = %s", "not a channel number",
              device.StrChannelNo.c_str());
    return device.Channel;
}

void CStreamBase::SetCallBack(TransMsgCallback onMessage, TransDataCallback onData, void* user)
{
    const WPX_Guard guard(&m_setupLock);
    m_callbacks = {onMessage, onData, user};
}

CStreamBase::Callbacks CStreamBase::CurrentCallbacks() const
{
    const WPX_Guard guard(&m_setupLock);
    return m_callbacks;
}

void CStreamBase::ForwardMessage(int session, uint32_t option, uint32_t errorId, const void* info) const
{
    if (const Callbacks callbacks = CurrentCallbacks(); callbacks.onMessage)
        callbacks.onMessage(session, option, callbacks.user, errorId, info);
}

void CStreamBase::ForwardData(int session, StreamWay way, int32_t dataType, std::span<const uint8_t> data)
{
    // First, since the packet ends the open, and the report is made right after that.
    if (dataType == QV_DATA_HEADER)
        getStreamHeadCost();
    else if (dataType == QV_DATA_STREAM)
        getStreamDataCost();

    if (const Callbacks callbacks = CurrentCallbacks(); callbacks.onData)
        callbacks.onData(session, way, callbacks.user, dataType, data);
    else
        LOG_ERROR("TraceId:%s m_data_cbf is null sessionhandle:%d", GetTraceId().c_str(), session);
}

long long CStreamBase::BeginSignalling()
{
    return m_signalStartTime = static_cast<long long>(WPX_GetTimeTick64());
}

void CStreamBase::TakeCost(std::atomic<int>& cost, const char* name)
{
    const long long start = m_signalStartTime;
    const auto now = static_cast<long long>(WPX_GetTimeTick64());
    cost = static_cast<int>(now - start);
    LOG_INFO("TraceId:%s signalStartTime = %lld curTime =%lld %s = %d", GetTraceId().c_str(), start, now,
             name, cost.load());
}

void CStreamBase::EndSignalling()
{
    TakeCost(m_signalCost, "signalCost");
}

void CStreamBase::getStreamHeadCost()
{
    TakeCost(m_headCost, "headCost");
    m_dataCostTaken = false;
}

void CStreamBase::getStreamDataCost()
{
    if (!m_dataCostTaken.exchange(true))
        TakeCost(m_dataCost, "dataCost");
}

Json::Value CStreamBase::CommonStatistics(int initialRetryCount) const
{
    Json::Value report;
    report["RetryNum"] = initialRetryCount - static_cast<int>(m_retryCount);
    report["StartCost"] = m_firstAttempt.start.cost;
    report["StartErr"] = m_firstAttempt.start.error;
    report["ReStartCost"] = m_retryAttempt.start.cost;
    report["ReStartErr"] = m_retryAttempt.start.error;
    report["tStart"] = static_cast<int>(m_startTick);
    report["b"] = m_signalCost.load();
    report["c"] = m_headCost.load();
    report["d"] = 0;
    report["e"] = m_dataCost.load();
    report["t"] = report["e"];
    report["signalStartTime"] = std::to_string(m_signalStartTime);
    return report;
}
