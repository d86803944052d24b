#pragma once

#include <wpx.h>

#include <openssl/ssl.h>

#include <memory>
#include <string>
#include <string_view>

// A TLS 1.2 client connection over a non-blocking socket, which stays its owner's. All bytes pass through the
// runtime's send and receive, so a peer that has closed raises no signal.
class CTlsConnection
{
public:
    explicit CTlsConnection(WPX_SOCK_T socket) : m_socket(socket) {}
    ~CTlsConnection();

    // True once the server has shown a trusted certificate for that host.
    bool Connect(const std::string& host, WPX_Clock::time_point deadline);

    // The bytes moved, or one of CHttpclient's other results.
    int Write(std::string_view data, WPX_Clock::time_point deadline);
    int Read(void* buffer, size_t size, WPX_Clock::time_point deadline);

private:
    bool Prepare(const std::string& host);
    template <class Operation>
    int Drive(Operation operation, WPX_Clock::time_point deadline);

    WPX_SOCK_T m_socket;
    bool m_healthy = false; // a connection that has failed must not be shut down
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> m_context{nullptr, &SSL_CTX_free};
    std::unique_ptr<SSL, decltype(&SSL_free)> m_connection{nullptr, &SSL_free};
};
