/*
 * Plays the peer of each connection from memory: connecting rewinds the answer, sending discards
 * the data and reports it all as sent, and receiving hands out the pieces in order.
 */
#include "support/Wire.h"

#include <wpx.h>

#include <cctype>

namespace {
std::vector<std::string_view> g_answer;
std::vector<std::string_view> g_coming; // the next piece last
} // namespace

void SetPeerAnswer(std::vector<std::string_view> pieces)
{
    g_answer = std::move(pieces);
    // An empty piece would make WPX_Recv return 0, which means that the peer has closed.
    std::erase(g_answer, "");
}

int WPX_GetAddressInfo(const char* host, WPX_ADDRINFO_T** results)
{
    const bool known = isdigit(static_cast<unsigned char>(*host));
    *results = known ? new WPX_ADDRINFO_T{WPX_MakeAddrByString(WPX_AF_INET, "192.0.2.1", 0)} : nullptr;
    return known ? 0 : -1;
}

int WPX_ConnectWithTimeOut(WPX_SOCK_T, const WPX_ADDR_T*, uint32_t)
{
    // Reversed, so that the next piece can be popped off the back.
    g_coming.assign(g_answer.rbegin(), g_answer.rend());
    return 0;
}

int WPX_Send(WPX_SOCK_T, const void*, size_t size)
{
    return static_cast<int>(size);
}

int WPX_Recv(WPX_SOCK_T, void* buffer, size_t size)
{
    if (g_coming.empty())
        return 0;
    // One call never joins two pieces; what does not fit the buffer stays for the next call.
    const size_t count = g_coming.back().copy(static_cast<char*>(buffer), size);
    g_coming.back().remove_prefix(count);
    if (g_coming.back().empty())
        g_coming.pop_back();
    return static_cast<int>(count);
}
