#include "devconfig/DevRemoteCfg.h"

#include "core/Crypto.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/MaskedUrl.h"
#include "core/Text.h"
#include "devconfig/KestraUrl.h"
#include "services/LocalConfig_V17.h"

namespace {
constexpr int kLowestStatus = 100;
constexpr int kStatusOk = 200;
constexpr int kLowestFailureStatus = 300;
constexpr size_t kUnannouncedLength = 1024;

// The NUL takes one place of the output.
size_t RoomIn(std::span<char> out)
{
    return out.empty() ? 0 : out.size() - 1;
}

// Replaces the marker by the stored password. The check wants the factory's, and stores it.
bool ResolvePassword(KestraUrl& url, KestraPasswordCheck check)
{
    CLocalConfig_V17& store = CLocalConfig_V17::GetInstance();
    if (store.GetLocalPwd_V16(url.serial, url.user, url.password) != 0)
        return false;
    if (check == KestraPasswordCheck::Off)
        return true;
    if (url.password != GetSettings().factoryPassword)
        return false;
    if (store.SetLocalPwd_V16(url.serial, url.user, url.password) != 0)
        LOG_ERROR("SetLocalPwd_V16 failed, serial:%s", url.serial.c_str());
    return true;
}

// 0 for a reply that has none.
int KestraStatus(std::string_view reply)
{
    constexpr std::string_view kOpen = "<Status>";
    const size_t open = reply.find(kOpen);
    const size_t close = reply.rfind("</Status>");
    if (open == reply.npos || close == reply.npos || close < open)
        return 0;
    return LeadingInteger(reply.substr(open + kOpen.size()));
}
} // namespace

int CDevRemoteCfg::GetConfigInfo(const char* url, const char* auth, std::span<char> out)
{
    if (IsEmpty(url))
    {
        LOG_ERROR("Parameter pUrl Error!\n");
        return Fail(QV_ERROR_BAD_ARGUMENT);
    }
    if (IsKestraUrl(url))
        return KestraConfig(url, {}, out, KestraPasswordCheck::On);
    return DevRemoteRequest(HttpMethod::Get, url, auth, {}, out);
}

int CDevRemoteCfg::SetConfigInfo(const char* url, const char* auth, const std::string& body)
{
    if (IsKestraUrl(TextOrEmpty(url)))
        return KestraConfig(url, body, {}, KestraPasswordCheck::On);
    return DevRemoteRequest(HttpMethod::Put, url, auth, body);
}

int CDevRemoteCfg::DevRemoteRequest(HttpMethod method, const char* url, const char* auth,
                                    const std::string& body, std::span<char> out)
{
    WriteText(out, {});
    if (OpenAndSendHttp(method, url, auth, body) != 0)
        return -1;
    const int result = RecvAndCloseHttp(method == HttpMethod::Get ? RoomIn(out) : 0, kUnannouncedLength);
    if (result == 0)
        WriteText(out, m_body);
    return result;
}

int CDevRemoteCfg::KestraConfig(const char* url, const std::string& command, std::span<char> out,
                                KestraPasswordCheck check)
{
    WriteText(out, {});
    std::optional<KestraUrl> device = ParseKestraUrl(TextOrEmpty(url));
    if (!device)
    {
        LOG_ERROR("Parse URL failed. URL:%s", Masked(TextOrEmpty(url)).c_str());
        return Fail(QV_ERROR_BAD_URL);
    }
    if (!ResolvePassword(*device, check))
        return Fail(QV_ERROR_PASSWORD_REFUSED);

    const std::string auth = Base64Encode(device->user + ':' + device->password);
    constexpr size_t kLongestReply = kAnswerSize - 1;
    if (OpenAndSendHttp(HttpMethod::Post, device->HttpUrl().c_str(), auth.c_str(), command) != 0 ||
        RecvAndCloseHttp(kLongestReply, kLongestReply) != 0)
        return -1;

    if (const int status = KestraStatus(m_body); status != kStatusOk)
        return Fail(status != 0 ? status : QV_ERROR_XML_CONTENT);
    WriteText(out, m_body);
    return 0;
}

int CDevRemoteCfg::OpenAndSendHttp(HttpMethod method, const char* url, const char* auth,
                                   const std::string& body)
{
    if (IsEmpty(url))
    {
        LOG_ERROR("Input parameter pUrl is Error!");
        return Fail(QV_ERROR_BAD_ARGUMENT);
    }
    const bool hasContent = method == HttpMethod::Put || method == HttpMethod::Post;
    if (!hasContent && method != HttpMethod::Get && method != HttpMethod::Delete)
    {
        LOG_ERROR("Not Find httpMethod is:%d", static_cast<int>(method));
        return Fail(QV_ERROR_BAD_ARGUMENT);
    }
    const std::string content = hasContent ? AnsiToUtf8String(body.c_str()) : std::string();
    if (method == HttpMethod::Put && content.empty())
    {
        LOG_ERROR("Content is NULL!");
        return Fail(QV_ERROR_BAD_ARGUMENT);
    }

    if (m_client.Open(method, url, auth, m_timeout) != 0)
    {
        LOG_ERROR("Connect device timeout! url:%s", MaskedUrl(url).c_str());
        return -1;
    }
    m_client.Message().SetHeader("Connection", "keep-alive");
    if (m_client.SendRequest(hasContent ? "application/xml" : nullptr, content, m_timeout) != 0)
    {
        LOG_ERROR("SendRequest failed!");
        m_client.Close();
        return -1;
    }
    return 0;
}

// Reads no more of the body than there is room for, whatever length the device announces.
int CDevRemoteCfg::RecvAndCloseHttp(size_t room, size_t lengthIfUnannounced)
{
    int result = RecvHead();
    if (result == 0)
    {
        const uint64_t length = m_client.Message().GetContentLength().value_or(lengthIfUnannounced);
        if (RecvBody(std::min<uint64_t>(length, room)) != 0)
            result = m_client.GetStatus().code;
    }
    m_client.Close();
    return result;
}

int CDevRemoteCfg::RecvHead()
{
    if (m_client.RecvHead_Ex(m_timeout) != 0)
        return -1;
    const int status = m_client.GetStatus().code;
    if (status < kLowestStatus)
    {
        LOG_ERROR("The answer has no HTTP status");
        return Fail(QV_ERROR_RECEIVE);
    }
    if (status < kLowestFailureStatus)
        return 0;
    LOG_ERROR("iRspCode:%d SetSDKLastError(%d)", status, status);
    SetSDKLastError(status);
    return status;
}

int CDevRemoteCfg::RecvBody(size_t length)
{
    m_body.assign(length, '\0');
    size_t received = 0;
    // The whole body is one wait, so a device that trickles it in cannot hold the caller for longer.
    const auto deadline = WPX_Clock::now() + m_timeout;
    while (received < length)
    {
        const auto left = std::chrono::ceil<CHttpclient::Timeout>(deadline - WPX_Clock::now());
        const int count = m_client.RecvBody(&m_body[received], length - received, std::max(left, 0ms));
        if (count == CHttpclient::kPeerClosed)
            break;
        if (count <= 0)
            return Fail(QV_ERROR_RECEIVE);
        received += count;
    }
    m_body.resize(received);
    return 0;
}
