#pragma once

#include "streamformat/Cipher.h"
#include "streamformat/Header.h"

namespace streamformat {

// Turns frames into the bytes of one stream: StreamHeader() first, then Write() for each frame. A clear frame
// costs one copy and no allocation. For one thread at a time.
class Writer
{
public:
    // A key that is not empty encrypts the stream.
    explicit Writer(AudioFormat audio, Packaging packaging = Packaging::Ps, std::string_view key = {});

    HeaderBytes StreamHeader() const { return m_header.Serialize(); }

    // The whole frame, valid until the next call.
    Bytes Write(const Frame& frame) { return Write(frame, frame.time); }

    // The same, but the container's time stamps follow `position` instead of the wall clock.
    Bytes Write(const Frame& frame, Millis position);

    // The whole frame with its key check damaged, as by a fault on the way: it is still found and timed, but
    // no key opens it.
    Bytes WriteDamaged(const Frame& frame);

private:
    void AppendPayload(const Frame& frame, uint64_t dts);
    void WrapInRtp(uint64_t dts);

    Cipher m_cipher;
    Header m_header;
    Buffer m_directory; // the system header and stream map that go before a key frame
    Buffer m_encrypted;
    Buffer m_pack;
    Buffer m_rtp;
    uint16_t m_rtpSequence = 0;
    bool m_damaged = false; // for the frame being written
};

} // namespace streamformat
