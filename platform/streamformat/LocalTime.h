#pragma once

#include "streamformat/Frame.h"

#include <ctime>

namespace streamformat {

// A frame's time on the local calendar, with the year in full and the months counted from 1.
struct LocalTime
{
    explicit LocalTime(Millis time)
    {
        constexpr int kFirstYear = 1900;
        const auto whole = std::chrono::floor<std::chrono::seconds>(time);
        const time_t seconds = whole.count();
        tm local{};
        localtime_r(&seconds, &local);
        year = kFirstYear + local.tm_year;
        month = local.tm_mon + 1;
        day = local.tm_mday;
        hour = local.tm_hour;
        minute = local.tm_min;
        second = local.tm_sec;
        millisecond = (time - whole).count();
    }

    uint32_t year, month, day, hour, minute, second, millisecond;
};

} // namespace streamformat
