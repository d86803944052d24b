#pragma once

#include <atomic>

// Counts the events that come while their report has to wait for another one. Any thread may use it.
class CHeldCount
{
public:
    // Starts from none.
    void Hold() { m_count = 0; }

    // False when nothing is held back, so that the caller reports the event itself.
    bool Add()
    {
        int count = m_count;
        while (count != kReleased && !m_count.compare_exchange_weak(count, count + 1))
            ;
        return count != kReleased;
    }

    // After Hold: the events that the caller now has to report.
    int Release() { return m_count.exchange(kReleased); }

private:
    static constexpr int kReleased = -1;

    std::atomic<int> m_count = kReleased;
};
