#include "core/TimeText.h"

#include "core/Log.h"
#include "core/Text.h"

#include <system.h>
#include <wpx.h>

#include <cstdio>
#include <ctime>

namespace {
constexpr char kTimeFormat[] = "%04d%02d%02dT%02d%02d%02dZ";
constexpr int kCalendarBaseYear = 1900;
constexpr int kFirstYear = 1990;
constexpr int kLastYear = 2038;
constexpr int kLastMonth = 12;
constexpr int kLastDay = 31;
constexpr int kLastHour = 24;
constexpr int kLastMinuteOrSecond = 60;

// Whether the text gave all of them.
bool ReadFields(const char* text, CalendarTime& time)
{
    constexpr int kFields = 6;
    return sscanf(text, kTimeFormat, &time.year, &time.month, &time.day, &time.hour, &time.minute,
                  &time.second) == kFields;
}
} // namespace

int64_t LocalTimeToSeconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm calendar{};
    calendar.tm_year = year - kCalendarBaseYear;
    calendar.tm_mon = month - 1;
    calendar.tm_mday = day;
    calendar.tm_hour = hour;
    calendar.tm_min = minute;
    calendar.tm_sec = second;
    calendar.tm_isdst = -1;

    // Each call reloads the time zone under a lock of the C library's, which a race detector cannot see.
    struct ZoneLock : WPX_Mutex
    {};
    WPX_Guard guard(&WPX_Immortal<ZoneLock>());
    return std::mktime(&calendar);
}

int64_t ToSeconds(const CalendarTime& time)
{
    return LocalTimeToSeconds(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

std::optional<CalendarTime> ToCalendarTime(int64_t seconds)
{
    const std::optional<std::tm> time = GetLocalCalendarTime(seconds);
    if (!time)
        return std::nullopt;
    return CalendarTime{time->tm_year + kCalendarBaseYear,
                        time->tm_mon + 1,
                        time->tm_mday,
                        time->tm_hour,
                        time->tm_min,
                        time->tm_sec};
}

std::optional<CalendarTime> ParseTimeText(const char* text)
{
    CalendarTime time;
    return text && ReadFields(text, time) ? std::optional(time) : std::nullopt;
}

std::string FormatTimeText(const CalendarTime& time)
{
    return FormatText(kTimeFormat, time.year, time.month, time.day, time.hour, time.minute, time.second);
}

CalendarTime ReadTimeFields(const char* text)
{
    CalendarTime time;
    ReadFields(TextOrEmpty(text), time);
    return time;
}

int64_t ConvertTimeFormat(const char* text)
{
    return text ? ToSeconds(ReadTimeFields(text)) : 0;
}

std::string ConvertTimeFormatReverse(int64_t seconds)
{
    if (seconds < 0)
    {
        LOG_ERROR("iTime is < 0");
        return {};
    }
    const std::optional<CalendarTime> time = ToCalendarTime(seconds);
    return time ? FormatTimeText(*time) : std::string();
}

int64_t MakeTime(int year, int month, int day, int hour, int minute, int second)
{
    const bool valid = year >= kFirstYear && year <= kLastYear && month >= 1 && month <= kLastMonth &&
                       day >= 1 && day <= kLastDay && hour >= 0 && hour <= kLastHour && minute >= 0 &&
                       minute <= kLastMinuteOrSecond && second >= 0 && second <= kLastMinuteOrSecond;
    return valid ? LocalTimeToSeconds(year, month, day, hour, minute, second) : 0;
}
