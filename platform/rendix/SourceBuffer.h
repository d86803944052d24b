#pragma once

#include "streamformat/Header.h"
#include "streamformat/Reader.h"
#include "streamformat/Timeline.h"

#include <deque>

namespace rendix {

using streamformat::Millis;

// A frame on its way to the decoder.
struct Sample
{
    streamformat::Frame frame;
    Millis position{0}; // from the start of the stream or file
    bool timed = true;  // whether frame.time is the time of the wall clock
    size_t inputSize = 0;
};

// The frames of an open stream that have yet to be played. Its owner guards it.
class SourceBuffer
{
public:
    SourceBuffer(const streamformat::Header& header, size_t capacity) : m_header(header), m_capacity(capacity)
    {}

    const streamformat::Header& Header() const { return m_header; }

    // False, with nothing taken, when there is no room. Frames that could not be decoded are dropped.
    bool Input(streamformat::Bytes data, streamformat::Cipher& cipher);

    // The oldest frame. It counts as buffered until it has been played.
    const Sample* Front() const { return m_samples.empty() ? nullptr : &m_samples.front(); }
    void Pop();
    void Reset();

    size_t Bytes() const { return m_bytes; }
    size_t Pictures() const { return m_pictures; }

private:
    const streamformat::Header m_header;
    const size_t m_capacity;
    streamformat::Reader m_reader;
    streamformat::Timeline m_timeline;
    std::deque<Sample> m_samples;
    size_t m_bytes = 0;
    size_t m_pictures = 0;
};

} // namespace rendix
