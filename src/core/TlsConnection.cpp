#include "core/TlsConnection.h"

#include "core/Httpclient.h"
#include "core/Log.h"
#include "core/Text.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <climits>

namespace {
const char* LastSslReason()
{
    return TextOrEmpty(ERR_reason_error_string(ERR_get_error()));
}

int SizeForSsl(size_t size)
{
    return static_cast<int>(std::min<size_t>(size, INT_MAX));
}

WPX_SOCK_T SocketOf(BIO* bio)
{
    return *static_cast<WPX_SOCK_T*>(BIO_get_data(bio));
}

int BioResult(BIO* bio, int count, int direction)
{
    BIO_clear_retry_flags(bio);
    if (count != WPX_WOULD_BLOCK)
        return count;
    BIO_set_flags(bio, direction | BIO_FLAGS_SHOULD_RETRY);
    return -1;
}

BIO_METHOD* MakeSocketMethod()
{
    BIO_METHOD* method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "runtime socket");
    if (!method)
        return nullptr;
    BIO_meth_set_write(method, [](BIO* bio, const char* data, int size) {
        return BioResult(bio, WPX_Send(SocketOf(bio), data, size), BIO_FLAGS_WRITE);
    });
    BIO_meth_set_read(method, [](BIO* bio, char* buffer, int size) {
        return BioResult(bio, WPX_Recv(SocketOf(bio), buffer, size), BIO_FLAGS_READ);
    });
    BIO_meth_set_ctrl(method,
                      [](BIO*, int command, long, void*) -> long { return command == BIO_CTRL_FLUSH; });
    return method;
}

// Sets what the certificate must name. Only a host name, never an address, is announced to the server.
bool ExpectHost(SSL* connection, const std::string& host)
{
    if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(connection), host.c_str()))
        return true;
    return SSL_set1_host(connection, host.c_str()) && SSL_set_tlsext_host_name(connection, host.c_str());
}
} // namespace

CTlsConnection::~CTlsConnection()
{
    if (m_healthy)
        SSL_shutdown(m_connection.get());
    ERR_clear_error();
}

// The operation is tried before any wait, so bytes that OpenSSL has buffered never wait for the socket.
template <class Operation>
int CTlsConnection::Drive(Operation operation, WPX_Clock::time_point deadline)
{
    for (;;)
    {
        ERR_clear_error();
        const int result = operation(m_connection.get());
        if (result > 0)
            return result;

        const int error = SSL_get_error(m_connection.get(), result);
        if (error == SSL_ERROR_ZERO_RETURN)
            return CHttpclient::kPeerClosed;
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
        {
            m_healthy = false;
            return -1;
        }
        const int ready =
            WPX_Select(m_socket, error == SSL_ERROR_WANT_READ ? WPX_READABLE : WPX_WRITABLE, deadline);
        if (ready < 1)
            return ready;
    }
}

bool CTlsConnection::Prepare(const std::string& host)
{
    m_context.reset(SSL_CTX_new(TLS_client_method()));
    if (!m_context || !SSL_CTX_set_min_proto_version(m_context.get(), TLS1_2_VERSION) ||
        !SSL_CTX_set_max_proto_version(m_context.get(), TLS1_2_VERSION) ||
        !SSL_CTX_set_default_verify_paths(m_context.get()))
    {
        LOG_ERROR("SSL_CTX_new failed! Error:%s\n", LastSslReason());
        return false;
    }
    SSL_CTX_set_verify(m_context.get(), SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_mode(m_context.get(), SSL_MODE_AUTO_RETRY | SSL_MODE_ENABLE_PARTIAL_WRITE);
    SSL_CTX_set_read_ahead(m_context.get(), 1);

    static BIO_METHOD* const socketMethod = MakeSocketMethod();
    m_connection.reset(SSL_new(m_context.get()));
    BIO* const bio = m_connection && socketMethod && ExpectHost(m_connection.get(), host)
                         ? BIO_new(socketMethod)
                         : nullptr;
    if (!bio)
    {
        LOG_ERROR("SSL_new failed! Error:%s\n", LastSslReason());
        return false;
    }
    BIO_set_data(bio, &m_socket);
    SSL_set_bio(m_connection.get(), bio, bio);
    return true;
}

bool CTlsConnection::Connect(const std::string& host, WPX_Clock::time_point deadline)
{
    if (!Prepare(host))
        return false;

    const bool connected = Drive(&SSL_connect, deadline) == 1;
    if (!connected)
    {
        LOG_ERROR("SSL_connect failed! Error:%s socket err:%d", SSL_state_string(m_connection.get()),
                  WPX_GetSystemLastError());
    }
    const long verification = SSL_get_verify_result(m_connection.get());
    if (verification != X509_V_OK)
        LOG_ERROR("SSL_get_verify_result failed! Error:%d", static_cast<int>(verification));
    m_healthy = connected && verification == X509_V_OK;
    return m_healthy;
}

int CTlsConnection::Write(std::string_view data, WPX_Clock::time_point deadline)
{
    return Drive([&](SSL* connection) { return SSL_write(connection, data.data(), SizeForSsl(data.size())); },
                 deadline);
}

int CTlsConnection::Read(void* buffer, size_t size, WPX_Clock::time_point deadline)
{
    const int result =
        Drive([&](SSL* connection) { return SSL_read(connection, buffer, SizeForSsl(size)); }, deadline);
    if (result < 0)
        WriteLogInfo("CHttpclient::Recv---SSL error:%d", SSL_get_error(m_connection.get(), 0));
    return result;
}
