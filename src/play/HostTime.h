#pragma once

#include "core/TimeText.h"

#include <algorithm>
#include <optional>

// Hands a time to the host as its six numbers. -1 when there is none.
inline int WriteHostTime(const std::optional<CalendarTime>& time, int* numbers)
{
    if (!time)
        return -1;
    const auto fields = {time->year, time->month, time->day, time->hour, time->minute, time->second};
    std::copy(fields.begin(), fields.end(), numbers);
    return 0;
}
