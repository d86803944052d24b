#pragma once

#include "streamformat/Ffmpeg.h"

#include <Voxlane.h>

#include <functional>
#include <span>
#include <vector>

// Between 16-bit mono samples and encoded frames. The constructors throw for a format that they cannot do.
namespace voxlane {

class Encoder
{
public:
    explicit Encoder(const TalkAudioParam& format);

    int SampleRate() const { return m_codec->sample_rate; }
    size_t FrameSamples() const;

    // Takes FrameSamples samples, and delivers the frames that are then complete.
    void Encode(std::span<const int16_t> samples, const std::function<void(streamformat::Bytes)>& deliver);

private:
    streamformat::ffmpeg::Ptr<AVCodecContext> m_codec;
    int64_t m_position = 0;
};

class Decoder
{
public:
    explicit Decoder(const TalkAudioParam& format);

    // Appends the frame's samples. False for bytes that are no such frame.
    bool Decode(streamformat::Bytes frame, std::vector<int16_t>& samples);

private:
    streamformat::ffmpeg::Ptr<AVCodecContext> m_codec;
};

} // namespace voxlane
