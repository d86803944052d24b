/*
 * Reserves a TCP port by binding a socket to port 0 and reading back the number that the kernel
 * chose. Bound but not yet listening, the socket holds the number while connections are refused.
 * Listen opens it, and AcceptsConnections tries it with a real connection, which it closes at
 * once.
 */
#include "support/Loopback.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {
sockaddr_in LoopbackAddress(uint16_t port)
{
    return {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
}
} // namespace

LoopbackPort::LoopbackPort() : m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in address = LoopbackAddress(0);
    socklen_t size = sizeof(address);
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("no loopback port");
    m_number = ntohs(address.sin_port);

    // Lets a server that we start bind the same port. Set after the bind, so that the port was nobody else's.
    const int on = 1;
    setsockopt(m_socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof(on));
}

LoopbackPort::~LoopbackPort()
{
    close(m_socket);
}

int LoopbackPort::Listen() const
{
    // Calling this again on a listening socket does no harm, so callers may also use it to fetch
    // the descriptor.
    listen(m_socket, SOMAXCONN);
    return m_socket;
}

bool LoopbackPort::AcceptsConnections() const
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAddress(m_number);
    const bool connected = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(probe);
    return connected;
}
