// Sockets and name resolution.
#include <wpx.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>

namespace {
using AddressList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

// How soon a wait on a socket notices a jump of the clock.
constexpr auto kPollSlice = 50ms;

int NativeFamily(int family)
{
    return family == WPX_AF_INET6 ? AF_INET6 : AF_INET;
}

AddressList LookUp(const char* host, const char* port, int family, int flags)
{
    const addrinfo hints{.ai_flags = flags, .ai_family = family, .ai_socktype = SOCK_STREAM};
    addrinfo* list = nullptr;
    return {getaddrinfo(host, port, &hints, &list) == 0 ? list : nullptr, &freeaddrinfo};
}

int SetOption(WPX_SOCK_T socket, int level, int name, int value)
{
    return setsockopt(socket, level, name, &value, sizeof(value));
}

int Transferred(ssize_t count)
{
    return count < 0 && errno == EAGAIN ? WPX_WOULD_BLOCK : static_cast<int>(count);
}

// The system's error number, or 0 once connected.
int Connect(WPX_SOCK_T socket, const addrinfo& address, uint32_t milliseconds)
{
    if (connect(socket, address.ai_addr, address.ai_addrlen) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    if (WPX_Select(socket, WPX_WRITABLE, milliseconds) != 1)
        return ETIMEDOUT;
    int error = 0;
    socklen_t size = sizeof(error);
    return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 ? error : errno;
}
} // namespace

int WPX_GetAddressInfo(const char* host, WPX_ADDRINFO_T** results)
{
    *results = nullptr;
    const AddressList list = LookUp(host, nullptr, AF_UNSPEC, 0);
    for (const addrinfo* entry = list.get(); entry; entry = entry->ai_next)
    {
        WPX_ADDR_T address{entry->ai_family == AF_INET6 ? WPX_AF_INET6 : WPX_AF_INET};
        if (getnameinfo(entry->ai_addr, entry->ai_addrlen, address.text, sizeof(address.text), nullptr, 0,
                        NI_NUMERICHOST) != 0)
            continue;
        *results = new WPX_ADDRINFO_T{address, nullptr};
        results = &(*results)->next;
    }
    return list ? 0 : -1;
}

void WPX_FreeAddressInfo(WPX_ADDRINFO_T* results)
{
    while (results)
        delete std::exchange(results, results->next);
}

const char* WPX_GetAddrString(const WPX_ADDR_T* address)
{
    return address->text;
}

WPX_ADDR_T WPX_MakeAddrByString(int family, const char* text, uint16_t port)
{
    WPX_ADDR_T address{family, port};
    snprintf(address.text, sizeof(address.text), "%s", text);
    return address;
}

WPX_SOCK_T WPX_CreateSocket(int family, int type, int protocol)
{
    static_assert(WPX_SOCK_STREAM == SOCK_STREAM && WPX_IPPROTO_TCP == IPPROTO_TCP);
    return socket(NativeFamily(family), type | SOCK_CLOEXEC, protocol);
}

int WPX_CloseSocket(WPX_SOCK_T socket)
{
    return close(socket);
}

int WPX_ShutdownSocket(WPX_SOCK_T socket)
{
    return shutdown(socket, SHUT_RDWR);
}

int WPX_SetBuffSize(WPX_SOCK_T socket, int sendBytes, int receiveBytes)
{
    return SetOption(socket, SOL_SOCKET, SO_SNDBUF, sendBytes) |
           SetOption(socket, SOL_SOCKET, SO_RCVBUF, receiveBytes);
}

int WPX_SetNoDelay(WPX_SOCK_T socket, int enable)
{
    return SetOption(socket, IPPROTO_TCP, TCP_NODELAY, enable);
}

int WPX_SetNonBlock(WPX_SOCK_T socket, int enable)
{
    const int flags = fcntl(socket, F_GETFL);
    return flags < 0 ? -1 : fcntl(socket, F_SETFL, enable ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

int WPX_ConnectWithTimeOut(WPX_SOCK_T socket, const WPX_ADDR_T* address, uint32_t milliseconds)
{
    const AddressList native = LookUp(address->text, std::to_string(address->port).c_str(),
                                      NativeFamily(address->family), AI_NUMERICHOST | AI_NUMERICSERV);
    const int flags = fcntl(socket, F_GETFL);
    WPX_SetNonBlock(socket, 1);
    const int error = native ? Connect(socket, *native, milliseconds) : EINVAL;
    fcntl(socket, F_SETFL, flags);
    errno = error;
    return error ? -1 : 0;
}

int WPX_Select(WPX_SOCK_T socket, WPX_WAIT_FOR what, uint32_t milliseconds)
{
    if (socket < 0)
        return -1;
    const auto deadline = WPX_Clock::now() + std::chrono::milliseconds(milliseconds);
    pollfd watched{socket, static_cast<short>(what == WPX_READABLE ? POLLIN : POLLOUT)};
    do
    {
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - WPX_Clock::now());
        const int ready = poll(&watched, 1, static_cast<int>(std::clamp(remaining, 0ms, kPollSlice).count()));
        if (ready > 0)
            return watched.revents & POLLNVAL ? -1 : 1;
        if (ready < 0 && errno != EINTR)
            return -1;
    } while (WPX_Clock::now() < deadline);
    return 0;
}

int WPX_Send(WPX_SOCK_T socket, const void* data, size_t size)
{
    return Transferred(TEMP_FAILURE_RETRY(send(socket, data, std::min<size_t>(size, INT_MAX), MSG_NOSIGNAL)));
}

int WPX_Recv(WPX_SOCK_T socket, void* buffer, size_t size)
{
    return Transferred(TEMP_FAILURE_RETRY(recv(socket, buffer, std::min<size_t>(size, INT_MAX), 0)));
}
