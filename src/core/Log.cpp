#include "core/Log.h"

#include <wlog.h>
#include <wpx.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
constexpr size_t kLineBufferSize = 20480;
constexpr int kLongestText = kLineBufferSize - 3;

std::atomic<bool> g_logSwitch = true;
// Lines being written, so that switching the log off can wait for those that found it on.
std::atomic<int> g_linesInFlight = 0;
constexpr uint32_t kPauseForLinesInFlight = 1; // ms

void Emit(LogLevel level, const char* moduleTag, const char* line)
{
    WLOG_Write(static_cast<int>(level), moduleTag, line);
    WPX_OutputDebugString(line);
}

void WriteLine(LogLevel level, const char* format, va_list arguments)
{
    g_linesInFlight.fetch_add(1);
    if (g_logSwitch.load())
    {
        char line[kLineBufferSize];
        const int length = vsnprintf(line, sizeof(line), format, arguments);
        if (length >= 0 && length <= kLongestText)
            snprintf(line + length, sizeof(line) - length, "\n");
        else
            snprintf(line, sizeof(line), "%s", format);
        Emit(level, "PLUG", line);
    }
    g_linesInFlight.fetch_sub(1);
}
} // namespace

void SetLogSwitch(bool on)
{
    g_logSwitch = on;
    // Once the log is off, no line may follow: one that was begun while it was on is finished first.
    while (!on && g_linesInFlight.load() != 0)
        WPX_Sleep(kPauseForLinesInFlight);
}

void WriteLog(LogLevel level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    WriteLine(level, format, arguments);
    va_end(arguments);
}

void WriteLogInfo(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    WriteLine(LogLevel::Info, format, arguments);
    va_end(arguments);
}

void WriteStatLog(const char* format, ...)
{
    char line[kLineBufferSize];
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    Emit(LogLevel::Info, "", length < 0 ? format : line);
}

std::string Masked(std::string_view secret, size_t shown)
{
    return std::string(secret.substr(0, std::min(shown, secret.size() / 2))) + "***";
}
