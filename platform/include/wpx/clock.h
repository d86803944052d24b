// The runtime's clocks. Include <wpx.h>.
#pragma once

#include <annotations.h>

#include <chrono>
#include <cstdint>

using namespace std::chrono_literals;

extern "C" {
// Time since the machine started. The 32-bit milliseconds wrap after 49 days.
PLATFORM_API uint32_t WPX_GetTimeTick();
PLATFORM_API uint64_t WPX_GetTimeTick64();
PLATFORM_API int64_t WPX_GetTimeTickMicroseconds();

// Microseconds since 1970.
PLATFORM_API int64_t WPX_TimeNow();

PLATFORM_API void WPX_Sleep(uint32_t milliseconds);
}

// The tick as a std::chrono clock.
struct WPX_Clock
{
    using duration = std::chrono::microseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<WPX_Clock>;
    static constexpr bool is_steady = true;

    static time_point now() { return time_point(duration(WPX_GetTimeTickMicroseconds())); }
};

inline void WPX_Sleep(std::chrono::milliseconds duration)
{
    if (duration > 0ms)
        WPX_Sleep(static_cast<uint32_t>(duration.count()));
}

// Seconds since 1970.
inline int64_t WPX_TimeNowSeconds()
{
    return WPX_TimeNow() / std::micro::den;
}
