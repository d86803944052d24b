#pragma once

#include <cstdint>
#include <string>

// A TCP port on the loopback address, ours for as long as this lives. It refuses connections until Listen.
class LoopbackPort
{
public:
    LoopbackPort();
    ~LoopbackPort();
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    uint16_t Number() const { return m_number; }
    // "127.0.0.1:<port>"
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_number); }

    // Returns the listening socket.
    int Listen() const;
    bool AcceptsConnections() const;

private:
    int m_socket;
    uint16_t m_number = 0;
};
