// The log writer. It takes no lock and no heap memory, so any thread may log at any time.
#pragma once

#include "core/FunctionName.h"

#include <annotations.h>
#include <system.h>

#include <string>
#include <string_view>

enum class LogLevel
{
    Trace = 1,
    Info = 3,
    Error = 5
};

// Silences WriteLog and WriteLogInfo, but not WriteStatLog. On at load.
void SetLogSwitch(bool on);

// A line that is too long is replaced by its format text. Use it through the macros below.
void WriteLog(LogLevel level, const char* format, ...) PRINTF_FORMAT(2, 3);
// An info line without the prefix.
void WriteLogInfo(const char* format, ...) PRINTF_FORMAT(1, 2);
// A statistics line. One that is too long is cut.
void WriteStatLog(const char* format, ...) PRINTF_FORMAT(1, 2);

// What a log may show of a secret: at most its first `shown` characters, never more than half, then "***".
// A line whose own form is stricter passes a smaller `shown`.
constexpr size_t kShownOfSecret = 6;
std::string Masked(std::string_view secret, size_t shown = kShownOfSecret);

// An address as a log's "%x" shows it.
inline unsigned LogId(const void* address)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(address));
}

#define LOG_WITH_PREFIX(level, word, where, format, ...)                                                     \
    WriteLog(level, "[%d] QV   " word "\t<%s>\t<%d>," format, GetCurrentProcessId(), where,                  \
             __LINE__ __VA_OPT__(, ) __VA_ARGS__)

// For a shared helper that logs in the name of its caller.
#define LOG_INFO_AT(where, ...) LOG_WITH_PREFIX(LogLevel::Info, "INFO ", where, __VA_ARGS__)
#define LOG_ERROR_AT(where, ...) LOG_WITH_PREFIX(LogLevel::Error, "ERROR", where, __VA_ARGS__)

#define LOG_TRACE(...) LOG_WITH_PREFIX(LogLevel::Trace, "TRACE ", THIS_FUNCTION, __VA_ARGS__)
#define LOG_INFO(...) LOG_INFO_AT(THIS_FUNCTION, __VA_ARGS__)
#define LOG_ERROR(...) LOG_ERROR_AT(THIS_FUNCTION, __VA_ARGS__)
