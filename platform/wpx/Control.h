// What tests can do to the runtime stand-in. The library never includes this.
#pragma once

#include <annotations.h>

#include <chrono>
#include <functional>
#include <string_view>

namespace wpx {
// Moves every clock forward; the sleeps, timed waits and timers that are then due end at once.
PLATFORM_API void JumpClock(std::chrono::milliseconds duration);

// Hears every WPX_OutputDebugString, one call at a time. An empty listener removes it.
PLATFORM_API void SetDebugListener(std::function<void(std::string_view)> listener);
} // namespace wpx
