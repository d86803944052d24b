#include "core/Httpclient.h"

#include "core/Address.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/TlsConnection.h"

#include <algorithm>

namespace {
constexpr std::string_view kPlainScheme = "http://";
constexpr std::string_view kTlsScheme = "https://";
constexpr uint16_t kPlainPort = 80;
constexpr uint16_t kTlsPort = 443;

constexpr size_t kLongestHost = 127;
constexpr size_t kLongestPortText = 15;
constexpr size_t kLongestTarget = 511;
constexpr size_t kLongestAuthorization = 127;
constexpr int kSocketBufferSize = 0x40000;
constexpr auto kHeadSlice = 100ms;

bool EndsInFirstDelimiter(std::string_view url)
{
    return !url.empty() && std::string_view(";?#").find(url.back()) != url.npos &&
           url.find(url.back()) == url.size() - 1;
}

// The length of the head with its terminator; 0 while that has not arrived.
size_t HeadLength(std::string_view received)
{
    for (const std::string_view terminator : {"\r\n\r\n", "\n\n", "\n\r\n"})
    {
        if (const size_t at = received.find(terminator); at != received.npos)
            return at + terminator.size();
    }
    return 0;
}

// Repeats a send or a receive on a non-blocking socket until it has a result, or the deadline passes.
template <class Transfer>
int TransferWhenReady(WPX_SOCK_T socket, WPX_WAIT_FOR what, WPX_Clock::time_point deadline, Transfer transfer)
{
    for (;;)
    {
        const int count = transfer();
        if (count != WPX_WOULD_BLOCK)
            return count == 0 ? CHttpclient::kPeerClosed : count;
        if (const int ready = WPX_Select(socket, what, deadline); ready < 1)
            return ready;
    }
}
} // namespace

CHttpclient::CHttpclient() = default;

CHttpclient::~CHttpclient()
{
    Close();
}

std::optional<HttpUrl> CHttpclient::ParseUrl(std::string_view url)
{
    if (HasLineBreak(url) || EndsInFirstDelimiter(url))
        return std::nullopt;

    HttpUrl parsed;
    parsed.tls = url.starts_with(kTlsScheme);
    parsed.port = parsed.tls ? kTlsPort : kPlainPort;
    if (const std::string_view scheme = parsed.tls ? kTlsScheme : kPlainScheme; url.starts_with(scheme))
        url.remove_prefix(scheme.size());

    const size_t slash = url.find('/');
    parsed.target = slash == url.npos ? "/" : url.substr(slash);
    if (parsed.target.size() > kLongestTarget || !ParseHostPort(url.substr(0, slash), parsed))
        return std::nullopt;
    return parsed;
}

bool CHttpclient::ParseHostPort(std::string_view authority, HttpUrl& url)
{
    size_t hostEnd = std::min(authority.find(':'), authority.size());
    if (authority.starts_with('['))
    {
        const size_t bracket = authority.find(']');
        if (bracket == authority.npos)
            return false;
        hostEnd = bracket + 1;
        url.family = WPX_AF_INET6;
    }
    url.host = authority.substr(0, hostEnd);

    if (const std::string_view rest = authority.substr(hostEnd); rest.starts_with(':'))
    {
        const std::string_view portText = rest.substr(1);
        const int port = LeadingInteger(portText);
        if (portText.size() > kLongestPortText || port < 0 || port > UINT16_MAX)
            return false;
        url.port = static_cast<uint16_t>(port);
    }
    return url.host.size() <= kLongestHost;
}

int CHttpclient::Open(HttpMethod method, const char* url, const char* basicCredentials, Timeout timeout)
{
    Close();
    const std::optional<HttpUrl> parsed = url ? ParseUrl(url) : std::nullopt;
    if (!parsed)
        return Fail(QV_ERROR_BAD_URL);
    m_message.SetRequest(method, parsed->host, parsed->target);

    if (basicCredentials)
    {
        if (HasLineBreak(basicCredentials))
            return Fail(QV_ERROR_BAD_ARGUMENT);
        m_message.SetHeader(
            "Authorization",
            FormatText("Basic %s", basicCredentials).substr(0, kLongestAuthorization).c_str());
    }

    if (CreateSocket(parsed->family) != 0 || ConnectToServer(*parsed, timeout) != 0 ||
        (parsed->tls && OpenSSLConnection(parsed->host, timeout) != 0))
    {
        Close();
        return -1;
    }
    return 0;
}

int CHttpclient::CreateSocket(int family)
{
    WPX_Guard guard(&m_socketLock);
    if (m_interrupted)
        return Fail(QV_ERROR_STOPPED);
    m_socket = WPX_CreateSocket(family, WPX_SOCK_STREAM, WPX_IPPROTO_TCP);
    if (m_socket == WPX_INVALID_SOCKET)
    {
        LOG_ERROR("Create socket failed! Error:%d", WPX_GetSystemLastError());
        return Fail(QV_ERROR_SOCKET);
    }
    WPX_SetBuffSize(m_socket, kSocketBufferSize, kSocketBufferSize);
    WPX_SetNoDelay(m_socket, 1);
    WPX_SetNonBlock(m_socket, 1); // a blocking send could outlast its time-out
    return 0;
}

int CHttpclient::ConnectToServer(const HttpUrl& url, Timeout timeout)
{
    const std::optional<std::string> ip = ResolveIpv4(url.host.c_str());
    if (!ip)
        return -1;
    const WPX_ADDR_T address = WPX_MakeAddrByString(url.family, ip->c_str(), url.port);
    if (WPX_ConnectWithTimeOut(m_socket, &address, static_cast<uint32_t>(timeout.count())) < 0)
    {
        LOG_ERROR("WPX_ConnectWithTimeOut failed! ip_port:%s:%d", ip->c_str(), url.port);
        return Fail(QV_ERROR_CONNECT);
    }
    return 0;
}

int CHttpclient::OpenSSLConnection(const std::string& host, Timeout timeout)
{
    m_tls = std::make_unique<CTlsConnection>(m_socket);
    return m_tls->Connect(host, WPX_Clock::now() + timeout) ? 0 : Fail(QV_ERROR_TLS);
}

int CHttpclient::SendRequest(const char* contentType, std::string_view body, Timeout timeout)
{
    if (contentType && m_message.SetHeader("Content-Type", contentType) != 0)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    m_message.SetHeader("Content-Length", std::to_string(body.size()).c_str());

    const std::optional<std::string> request = m_message.BuildRequest(body);
    return request ? SendAll(*request, timeout) : Fail(QV_ERROR_BAD_ARGUMENT);
}

int CHttpclient::SendAll(std::string_view data, Timeout timeout)
{
    while (!data.empty())
    {
        const int sent = Send(data, timeout);
        if (sent <= 0)
            return Fail(QV_ERROR_SEND);
        data.remove_prefix(sent);
    }
    return 0;
}

int CHttpclient::Send(std::string_view data, Timeout timeout)
{
    const auto deadline = WPX_Clock::now() + timeout;
    if (m_tls)
        return m_tls->Write(data, deadline);
    return TransferWhenReady(m_socket, WPX_WRITABLE, deadline,
                             [&] { return WPX_Send(m_socket, data.data(), data.size()); });
}

int CHttpclient::Recv(void* buffer, size_t size, Timeout timeout)
{
    const auto deadline = WPX_Clock::now() + timeout;
    if (m_tls)
        return m_tls->Read(buffer, size, deadline);
    return TransferWhenReady(m_socket, WPX_READABLE, deadline,
                             [&] { return WPX_Recv(m_socket, buffer, size); });
}

int CHttpclient::RecvHead_Ex(Timeout timeout)
{
    std::string buffer(CHttpMessage::kMaxHeadSize - 1, '\0');
    size_t received = 0;
    size_t headLength = 0;
    int64_t silentSlices = 0;
    while (headLength == 0)
    {
        const size_t room = buffer.size() - received;
        const int count = room > 0 ? Recv(&buffer[received], room, kHeadSlice) : -1;
        if (count < 0)
            return Fail(QV_ERROR_RECEIVE);
        if (count == kTimedOut && ++silentSlices >= timeout / kHeadSlice)
        {
            LOG_ERROR("CHttpclient::RecvHead_Ex---select timeout!");
            return Fail(QV_ERROR_HEAD_TIMEOUT);
        }
        received += count;
        headLength = HeadLength({buffer.data(), received});
    }
    m_message.ParseResponseHead({buffer.data(), headLength});
    m_keptBytes.assign(buffer, headLength, received - headLength);
    return 0;
}

int CHttpclient::RecvBody(void* buffer, size_t size, Timeout timeout)
{
    if (!buffer)
        return -1;
    if (m_keptBytes.empty())
        return Recv(buffer, size, timeout);
    const size_t count = m_keptBytes.copy(static_cast<char*>(buffer), size);
    m_keptBytes.erase(0, count);
    return static_cast<int>(count);
}

int CHttpclient::Close()
{
    m_tls.reset();
    WPX_Guard guard(&m_socketLock);
    if (m_socket != WPX_INVALID_SOCKET)
        WPX_CloseSocket(std::exchange(m_socket, WPX_INVALID_SOCKET));
    return 0;
}

void CHttpclient::Interrupt()
{
    WPX_Guard guard(&m_socketLock);
    m_interrupted = true;
    if (m_socket != WPX_INVALID_SOCKET)
        WPX_ShutdownSocket(m_socket);
}
