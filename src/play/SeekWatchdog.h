#pragma once

#include <wpx.h>

#include <atomic>

// Knows whether a seek waits for the device's answer, and tells the host of one that gets none. Expect and
// Stop are called by one thread at a time, the others by any.
class CSeekWatchdog
{
public:
    explicit CSeekWatchdog(int playId) : m_iPlayID(playId) {}

    // The wait starts anew, also when one is under way.
    void Expect();
    void Clear() { m_stopStreaming = false; }
    bool IsPending() const { return m_stopStreaming; }

    // Clears it, and ends the timer that the first seek has started.
    void Stop();

private:
    void Seek_CBF_Timer();

    const int m_iPlayID;
    std::atomic<bool> m_stopStreaming = false;
    WPX_Mutex m_lock;
    int m_ticks GUARDED_BY(m_lock) = 0;
    WPX_Timer m_timer;
};
