#pragma once

#include "streamformat/Cipher.h"

#include <optional>

namespace streamformat {

// One whole frame as it was found in a stream. Its bytes belong to the reader and are valid until the
// reader's next call.
struct Packet
{
    Frame frame;           // without its payload: see Unpack()
    uint32_t keyCheck = 0; // Cipher::Check() of the key that it needs; 0 if it is clear
    Bytes bytes;           // its MPEG-PS pack, out of any RTP wrapping and still encrypted
    size_t inputSize = 0;  // what it took up in the input

    // The frame with its payload in the clear; nothing if it needs another key.
    std::optional<Frame> Unpack(Cipher& cipher) const;
};

// Splits a stream, bare or in RTP and cut at any byte, into frames. Whatever is not a whole frame (the stream
// header, garbage, the remains of a frame that was cut short) is passed over. For one thread at a time.
class Reader
{
public:
    void Feed(Bytes bytes);

    // The next frame, as soon as its last byte has been fed.
    std::optional<Packet> Next();

    // The bytes that were fed and have been neither returned nor passed over.
    size_t Buffered() const { return m_input.size() - m_position; }

    void Clear();

private:
    Buffer m_input;
    size_t m_position = 0;
    Buffer m_unwrapped;
};

} // namespace streamformat
