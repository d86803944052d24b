#pragma once

#include "streamformat/Clip.h"
#include "streamformat/Writer.h"

#include <functional>
#include <string_view>

// A camera that an input steers. Random bytes would seldom make a frame, so most steps start from a sound
// stream and damage it. A step is a letter and its argument:
//
//     H<damage>    the header
//     F<damage>    the next frame of the generated pattern
//     +<n>         the next n frames
//     J<n>         leaves n frames out
//     M<fields>    a sound frame of any kind, time, number, delay and payload
//     B<bytes>     these bytes
//     T<n><bytes>  these bytes, with the data type n
//     C<n>         from now on, the stream comes in blocks of a size that n gives
//
// <n> is the low half of a byte, so a digit stands for itself; as a data type it is the whole byte. <damage>
// is any number of pairs: how far to move on, and the byte to put there.
class StreamScript
{
public:
    using Sink = std::function<void(uint32_t dataType, streamformat::Bytes data)>;

    // When the pattern begins: 2024-01-05 10:00:00 UTC.
    static constexpr streamformat::Millis kOrigin = std::chrono::seconds(1704448800);

    StreamScript(streamformat::Packaging packaging, std::string_view key, Sink sink);

    // False for a step that is none of the above.
    bool Run(std::string_view step);

    // The <n> of an argument; 0 when that is empty.
    static unsigned Count(std::string_view argument);

private:
    streamformat::Bytes NextFrame();
    streamformat::Bytes MakeFrame(std::string_view fields);
    void Send(streamformat::Bytes stream) const;

    const std::shared_ptr<const streamformat::Clip> m_clip = streamformat::Clip::Pattern();
    const Sink m_sink;
    streamformat::Writer m_writer;
    uint64_t m_next = 0;
    size_t m_blockSize = SIZE_MAX;
};
