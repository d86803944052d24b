#include "cameras/Time.h"

#include <ctime>

namespace cameras {
std::optional<std::chrono::milliseconds> ParseTime(const std::string& text)
{
    constexpr size_t kLength = sizeof("20240105T100000Z") - 1;
    std::tm fields{};
    const char* rest = strptime(text.c_str(), "%Y%m%dT%H%M%SZ", &fields);
    if (text.size() != kLength || !rest || *rest)
        return std::nullopt;

    // Not mktime, which reloads the time zone on every call. The second round settles a change of offset.
    const std::time_t asUtc = timegm(&fields);
    std::time_t seconds = asUtc;
    for (int round = 0; round < 2 && localtime_r(&seconds, &fields); ++round)
        seconds = asUtc - fields.tm_gmtoff;
    if (seconds < 0)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}
} // namespace cameras
