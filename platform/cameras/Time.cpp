#include "cameras/Time.h"

#include <ctime>

namespace cameras {
std::optional<std::chrono::milliseconds> ParseTime(const std::string& text)
{
    constexpr size_t kLength = sizeof("20240105T100000Z") - 1;
    std::tm fields{.tm_isdst = -1};
    const char* rest = strptime(text.c_str(), "%Y%m%dT%H%M%SZ", &fields);
    if (text.size() != kLength || !rest || *rest)
        return std::nullopt;

    const std::time_t seconds = std::mktime(&fields);
    if (seconds < 0)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}
} // namespace cameras
