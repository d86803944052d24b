// The logging library.
#pragma once

#include <annotations.h>

extern "C" {
// Appends one line to the log. Any thread may call it; it never fails visibly.
PLATFORM_API void WLOG_Write(int level, const char* moduleTag, const char* text);
}
