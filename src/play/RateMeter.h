#pragma once

#include "stream/StreamTypes.h"

#include <wpx.h>

#include <cstdint>

// Counts the bytes of a stream. Any thread may use it.
class CRateMeter
{
public:
    struct Reading
    {
        uint64_t lastSecond = 0; // of the last whole measuring second
        uint64_t total = 0;
    };

    // The total starts with the stream header.
    void Reset()
    {
        WPX_Guard guard(&m_lock);
        m_secondStart = WPX_Clock::now();
        m_totalAtSecondStart = 0;
        m_reading = {.total = kStreamHeaderSize};
    }

    void Add(size_t bytes)
    {
        const auto now = WPX_Clock::now();
        WPX_Guard guard(&m_lock);
        m_reading.total += bytes;
        if (now - m_secondStart <= 1s)
            return;
        m_reading.lastSecond = m_reading.total - m_totalAtSecondStart;
        m_totalAtSecondStart = m_reading.total;
        m_secondStart = now;
    }

    Reading Read() const
    {
        WPX_Guard guard(&m_lock);
        return m_reading;
    }

private:
    mutable WPX_Mutex m_lock;
    WPX_Clock::time_point m_secondStart GUARDED_BY(m_lock) = WPX_Clock::now();
    uint64_t m_totalAtSecondStart GUARDED_BY(m_lock) = 0;
    Reading m_reading GUARDED_BY(m_lock);
};
