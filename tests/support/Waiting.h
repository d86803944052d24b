// How a test waits. These limits run on the real clock, so a jump of the runtime's clock does not end them.
#pragma once

#include "wpx/Control.h"

#include <wpx.h>

#include <chrono>
#include <thread>

// How long a test waits for something that should happen, before it fails.
constexpr auto kPatience = 30s;

// True as soon as the condition holds; false when patience runs out.
template <class Condition>
[[nodiscard]] bool Eventually(Condition holds)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!holds())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The same, while the runtime's clock jumps ahead by `step` every millisecond. One jump alone could come
// before the thread under test has begun its wait.
template <class Condition>
[[nodiscard]] bool JumpUntil(std::chrono::milliseconds step, Condition holds)
{
    return Eventually([&] { return holds() || (wpx::JumpClock(step), false); });
}
