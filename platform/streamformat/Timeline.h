#pragma once

#include "streamformat/Frame.h"

#include <optional>

namespace streamformat {

// Makes an unbroken, decodable sequence of frames that may begin anywhere, have gaps and jump in time.
class Timeline
{
public:
    // The frame's position, which starts at 0 and runs on evenly across gaps and jumps. Nothing for a frame
    // that is of no use: one before the first key frame, or between a gap and the next key frame.
    std::optional<Millis> Place(const Frame& frame);

    // Takes what comes next for a new stream: it has to begin with a key frame.
    void Break() { m_inStep = false; }

private:
    std::optional<Millis> PlaceAudio(const Frame& frame);

    bool m_inStep = false;
    uint32_t m_number = 0; // this and the next three are of the last picture
    Millis m_time{0};
    std::optional<Millis> m_position;
    Millis m_interval = kUsualInterval;
    Millis m_audioPosition{-1};
};

} // namespace streamformat
