// The time text that devices and the cloud exchange, such as "20240131T235959Z". It is local time in both
// directions: the "Z" is only a fixed character. Times are seconds since 1970.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A local date and time, counted as people do: the year in full, the month from 1.
struct CalendarTime
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const CalendarTime&) const = default;
};

// None unless the text gives all six numbers.
std::optional<CalendarTime> ParseTimeText(const char* text);
std::string FormatTimeText(const CalendarTime& time);

std::optional<CalendarTime> ToCalendarTime(int64_t seconds);
int64_t ToSeconds(const CalendarTime& time);

// Fields that the text does not give count as 0. ConvertTimeFormat gives 0 for null.
CalendarTime ReadTimeFields(const char* text);
int64_t ConvertTimeFormat(const char* text);

// Empty for a negative time.
std::string ConvertTimeFormatReverse(int64_t seconds);

// 0 when a field is out of range; the years are 1990 to 2038.
int64_t MakeTime(int year, int month, int day, int hour, int minute, int second);

// The same without the range check.
int64_t LocalTimeToSeconds(int year, int month, int day, int hour, int minute, int second);
