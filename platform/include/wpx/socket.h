// The runtime's sockets and name resolution. Include <wpx.h>.
#pragma once

#include <annotations.h>
#include <wpx/clock.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using WPX_SOCK_T = int;
constexpr WPX_SOCK_T WPX_INVALID_SOCKET = -1;

constexpr int WPX_AF_INET = 2;
constexpr int WPX_AF_INET6 = 23;
constexpr int WPX_SOCK_STREAM = 1;
constexpr int WPX_IPPROTO_TCP = 6;

// What WPX_Send and WPX_Recv return when a non-blocking socket is not ready.
constexpr int WPX_WOULD_BLOCK = -2;

enum WPX_WAIT_FOR
{
    WPX_READABLE,
    WPX_WRITABLE
};

struct WPX_ADDR_T
{
    int family;
    uint16_t port;
    char text[48];
};

// One result of a name resolution.
struct WPX_ADDRINFO_T
{
    WPX_ADDR_T address;
    WPX_ADDRINFO_T* next;
};

extern "C" {
PLATFORM_API int WPX_GetAddressInfo(const char* host, WPX_ADDRINFO_T** results);
PLATFORM_API void WPX_FreeAddressInfo(WPX_ADDRINFO_T* results);
PLATFORM_API const char* WPX_GetAddrString(const WPX_ADDR_T* address);
PLATFORM_API WPX_ADDR_T WPX_MakeAddrByString(int family, const char* text, uint16_t port);

PLATFORM_API WPX_SOCK_T WPX_CreateSocket(int family, int type, int protocol);
PLATFORM_API int WPX_CloseSocket(WPX_SOCK_T socket);
// Ends the traffic in both directions, and with it another thread's wait on the socket or its connect.
PLATFORM_API int WPX_ShutdownSocket(WPX_SOCK_T socket);
PLATFORM_API int WPX_SetBuffSize(WPX_SOCK_T socket, int sendBytes, int receiveBytes);
PLATFORM_API int WPX_SetNoDelay(WPX_SOCK_T socket, int enable);
PLATFORM_API int WPX_SetNonBlock(WPX_SOCK_T socket, int enable);
PLATFORM_API int WPX_ConnectWithTimeOut(WPX_SOCK_T socket, const WPX_ADDR_T* address, uint32_t milliseconds);

// 1 when the socket is ready or has failed, 0 on time-out, -1 when it cannot be watched.
PLATFORM_API int WPX_Select(WPX_SOCK_T socket, WPX_WAIT_FOR what, uint32_t milliseconds);

// The bytes moved, WPX_WOULD_BLOCK or -1. A receive gives 0 once the peer has closed; a send to such a peer
// fails and raises no signal.
PLATFORM_API int WPX_Send(WPX_SOCK_T socket, const void* data, size_t size);
PLATFORM_API int WPX_Recv(WPX_SOCK_T socket, void* buffer, size_t size);
}

inline int WPX_Select(WPX_SOCK_T socket, WPX_WAIT_FOR what, WPX_Clock::time_point deadline)
{
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - WPX_Clock::now());
    return WPX_Select(socket, what,
                      static_cast<uint32_t>(std::clamp<int64_t>(remaining.count(), 0, UINT32_MAX)));
}
