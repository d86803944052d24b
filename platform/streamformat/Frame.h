#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The stream that cameras send and that the player, the analyser and the re-packager read: a 40-byte header
// (Header.h), then frames in MPEG-PS, bare or wrapped in RTP (Layout.h).
namespace streamformat {

using Buffer = std::vector<uint8_t>;
using Bytes = std::span<const uint8_t>;
using Millis = std::chrono::milliseconds;

// Taken for the time between two pictures until it is known.
constexpr Millis kUsualInterval{40};

// A longer time between two pictures is a jump of the clock.
constexpr Millis kLongestInterval{10000};

enum class FrameKind : uint8_t
{
    Key,   // a picture that decodes by itself, with its parameter sets
    Delta, // any other picture
    Audio,
};

// One coded picture or one block of sound. A cheap value: copies share the payload.
struct Frame
{
    FrameKind kind = FrameKind::Key;

    // Wall-clock time since 1970. It rises from picture to picture in the order of decoding.
    Millis time{0};

    // Pictures count up by one, and a reader that sees a gap waits for the next key frame. Sound carries the
    // number of the picture before it.
    uint32_t number = 0;

    // How long after `time` the picture is shown; 0 unless the encoder reorders pictures.
    Millis displayDelay{0};

    // H.264 with start codes, or MPEG audio.
    std::shared_ptr<const Buffer> payload;

    bool IsVideo() const { return kind != FrameKind::Audio; }
    bool IsKey() const { return kind == FrameKind::Key; }
};

// The sound of a stream; a rate of 0 means that it has none.
struct AudioFormat
{
    static constexpr uint32_t kMaxSampleRate = 48000;

    uint32_t sampleRate = 0;
    uint8_t channels = 0;

    bool Present() const { return sampleRate != 0; }
    bool IsValid() const
    {
        return Present() && sampleRate <= kMaxSampleRate && (channels == 1 || channels == 2);
    }
};

} // namespace streamformat
