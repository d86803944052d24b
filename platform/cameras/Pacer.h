#pragma once

#include <wpx.h>

namespace cameras {
// Keeps frames at their rate without drifting. Time that was lost at a stroke (the clock jumped, the stream
// was paused, the taker blocked) is written off instead of being made up for in a burst.
class Pacer
{
public:
    // The next frame is due that long after the last one was.
    void Advance(WPX_Clock::duration interval) { m_due += interval; }
    void Restart() { m_due = WPX_Clock::now(); }

    // Zero when the frame is due.
    std::chrono::milliseconds Remaining()
    {
        const auto now = WPX_Clock::now();
        if (now - m_due > kLongestCatchUp)
            m_due = now;
        return std::max(std::chrono::ceil<std::chrono::milliseconds>(m_due - now), 0ms);
    }

private:
    static constexpr auto kLongestCatchUp = 500ms;

    WPX_Clock::time_point m_due = WPX_Clock::now();
};
} // namespace cameras
