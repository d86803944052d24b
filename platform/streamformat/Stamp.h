#pragma once

#include "streamformat/Frame.h"

#include <optional>

namespace streamformat {

// A picture's wall-clock time and number as an H.264 SEI message in front of it. Being part of the video, it
// survives any re-packaging.
struct Stamp
{
    static constexpr size_t kSize = 44; // with its start code

    Millis time{0};
    uint32_t number = 0;

    void AppendTo(Buffer& out) const;

    // `unit` is a NAL unit without its start code. Nothing if it is not a stamp.
    static std::optional<Stamp> Parse(Bytes unit);
};

} // namespace streamformat
