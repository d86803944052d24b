#pragma once

#include "core/HttpMessage.h"

#include <wpx.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CTlsConnection;

struct HttpUrl
{
    bool tls = false;
    int family = WPX_AF_INET;
    std::string host;
    uint16_t port = 0;
    std::string target; // from the first "/" to the end
};

// A blocking HTTP/1.0 client for one request, used by one thread at a time, in this order: Open, any number
// of Message().SetHeader, SendRequest, RecvHead_Ex, RecvBody until done. It knows nothing of redirects,
// chunks or "Content-Length". Every wait is bounded by the time-out given.
class CHttpclient
{
public:
    using Timeout = std::chrono::milliseconds;

    // What Recv and RecvBody return when they have no bytes, beside -1 for a failure.
    static constexpr int kTimedOut = 0;
    static constexpr int kPeerClosed = -2;

    CHttpclient();
    ~CHttpclient();

    // Connects; for "https://" the server's certificate must verify for the URL's host. The credentials are
    // the final Base64 text, or null. This and the next two return 0, or -1 with the last error set.
    int Open(HttpMethod method, const char* url, const char* basicCredentials, Timeout timeout);
    int SendRequest(const char* contentType, std::string_view body, Timeout timeout);
    int RecvHead_Ex(Timeout timeout);

    // The count of bytes read, or one of the results above. Sets no last error.
    int RecvBody(void* buffer, size_t size, Timeout timeout);
    int Recv(void* buffer, size_t size, Timeout timeout);

    int Close();

    // The one operation that another thread may call. For good, the step under way and every later one fail
    // at once; only the resolution of a host name runs to its end.
    void Interrupt();

    CHttpMessage& Message() { return m_message; }
    const HttpStatus& GetStatus() const { return m_message.GetStatus(); }
    const char* GetHeader(const char* name) const { return m_message.GetHeader(name); }

    static std::optional<HttpUrl> ParseUrl(std::string_view url);

private:
    static bool ParseHostPort(std::string_view authority, HttpUrl& url);
    int CreateSocket(int family);
    int ConnectToServer(const HttpUrl& url, Timeout timeout);
    int OpenSSLConnection(const std::string& host, Timeout timeout);
    int SendAll(std::string_view data, Timeout timeout);
    int Send(std::string_view data, Timeout timeout);

    CHttpMessage m_message;
    WPX_Mutex m_socketLock; // the user holds it to change m_socket, another thread to read it
    WPX_SOCK_T m_socket = WPX_INVALID_SOCKET;
    bool m_interrupted GUARDED_BY(m_socketLock) = false;
    std::unique_ptr<CTlsConnection> m_tls;
    std::string m_keptBytes; // the start of the body, which came with the head
};
