// Wall-clock times, in milliseconds since 1970, and their texts such as 20240105T100000Z, in local time.
#pragma once

#include <wpx.h>

#include <optional>
#include <string>

namespace cameras {
inline std::chrono::milliseconds WallClock()
{
    return std::chrono::floor<std::chrono::milliseconds>(std::chrono::microseconds(WPX_TimeNow()));
}

PLATFORM_API std::optional<std::chrono::milliseconds> ParseTime(const std::string& text);
} // namespace cameras
