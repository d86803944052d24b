#pragma once

#include <wpx.h>

#include <cstdint>

// Numbers the device-configuration requests: 1, 2, ... and on from 0 after the largest number.
class CSequenceCounter
{
public:
    explicit CSequenceCounter(int32_t last = 0) : m_value(last) {}
    static CSequenceCounter& GetInstance() { return WPX_Immortal<CSequenceCounter>(); }

    int32_t Next()
    {
        WPX_Guard guard(&m_lock);
        m_value = m_value == INT32_MAX ? 0 : m_value + 1;
        return m_value;
    }

private:
    WPX_Mutex m_lock;
    int32_t m_value GUARDED_BY(m_lock);
};
