#pragma once

#include "play/UseCount.h"

#include <atomic>

// The number of a session's player port. The player hands a freed number to the next session that asks, so
// whoever calls the player with it borrows it for that call, and the close waits for the borrowers.
class CPlayerPort
{
public:
    static constexpr int kNone = -1;

    // Converts to the number, or to kNone, which the player refuses. Hold it across calls of the player only.
    class Lease
    {
    public:
        explicit Lease(CPlayerPort& port) : m_use(port.m_borrowers), m_number(port.m_iPlayPort) {}
        operator int() const { return m_number; }

    private:
        const CUseCount::Use m_use;
        const int m_number;
    };

    // Never waits, so the player's own callbacks may borrow it while the port is being closed.
    Lease Borrow() { return Lease(*this); }
    bool IsOpen() const { return m_iPlayPort != kNone; }

    void Publish(int number) { m_iPlayPort = number; }

    // Returns the number, or kNone, once nobody uses it any more.
    int Withdraw()
    {
        const int number = m_iPlayPort.exchange(kNone);
        m_borrowers.WaitUntilUnused();
        return number;
    }

private:
    std::atomic<int> m_iPlayPort = kNone;
    CUseCount m_borrowers;
};
