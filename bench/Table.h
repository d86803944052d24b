// A benchmark runs once, and its result is one row of a table.
#pragma once

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

struct Row
{
    std::string work;
    std::string measured;
    std::string target;
    bool met;
};

// Rows appear by their position, whichever file they are in.
bool RegisterRow(int position, const char* name, Row (*measure)());

#define ROW(position, name)                                                                                  \
    static Row name();                                                                                       \
    [[maybe_unused]] static const bool name##IsRegistered = RegisterRow(position, #name, &name);             \
    static Row name()

// Joins the parts; a floating-point number gets one decimal.
template <class... Parts>
std::string Text(const Parts&... parts)
{
    std::ostringstream text;
    text.precision(1);
    ((text << std::fixed) << ... << parts);
    return text.str();
}
