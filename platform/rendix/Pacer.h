#pragma once

#include "streamformat/Frame.h"

#include <wpx.h>

#include <optional>

namespace rendix {

// Says when each frame of a playback is due. It counts from one frame, so that delays do not add up.
class Pacer
{
public:
    // Counts from the next frame, which is due at once.
    void Restart() { m_anchor.reset(); }

    // The frames have run out. If the next comes late, the play goes on from there and does not hurry.
    void NoteStarved() { m_starved = true; }

    // The play runs at 2 to the power of `speed` times its normal speed.
    WPX_Clock::time_point Due(streamformat::Millis position, int speed)
    {
        const auto now = WPX_Clock::now();
        if (m_anchor && m_anchor->speed == speed)
        {
            const WPX_Clock::duration ahead = position - m_anchor->position;
            const auto due = m_anchor->time + (speed >= 0 ? ahead / (1 << speed) : ahead * (1 << -speed));
            if (!std::exchange(m_starved, false) || due >= now)
                return due;
        }
        m_anchor = {position, now, speed};
        m_starved = false;
        return now;
    }

private:
    struct Anchor
    {
        streamformat::Millis position;
        WPX_Clock::time_point time;
        int speed;
    };

    std::optional<Anchor> m_anchor;
    bool m_starved = false;
};

} // namespace rendix
