#pragma once

#include "play/PlayerPort.h"

#include <wpx.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

// Gives a stream's packets to the player in order, and keeps those that come before the stream has a port.
// Any thread may use it; a packet is fed on the thread that brings it.
class CPlayerFeed
{
public:
    // How long a packet is offered to a player whose buffer is full, before it is lost. One that the
    // feed `keeps` waits in the backlog instead, for the next packet or for Flush.
    struct Patience
    {
        int tries;
        std::chrono::milliseconds pause;
        bool keeps = false;
    };

    // Nothing is offered twice while `stop` is set.
    CPlayerFeed(CPlayerPort& port, const WPX_Event& stop) : m_port(port), m_stop(stop) {}

    void Input(std::span<const uint8_t> packet, Patience patience);

    // A new stream begins: the port that is open belongs to the old one, so its packets wait for Release.
    void Hold();
    void Release(Patience patience);

    // Gives the player what it has room for. True when nothing is left.
    bool Flush();
    void ClearBacklog();
    bool HasBacklog() const;
    bool IsBacklogFull() const;

private:
    // Both are false when a packet is left to keep.
    bool FeedBacklog(Patience patience) REQUIRES(m_BacklogLock);
    bool InputDataToPlayer(std::span<const uint8_t> packet, Patience patience) REQUIRES(m_BacklogLock);

    CPlayerPort& m_port;
    const WPX_Event& m_stop;

    mutable WPX_Mutex m_BacklogLock;
    std::deque<std::vector<uint8_t>> m_PlayerBacklog GUARDED_BY(m_BacklogLock);
    bool m_held GUARDED_BY(m_BacklogLock) = false;
};
