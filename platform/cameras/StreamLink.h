#pragma once

#include "cameras/Link.h"
#include "streamformat/Writer.h"

#include <optional>

namespace cameras {
// What a test has arranged for one stream.
struct StreamFaults
{
    bool silentAfterHeader = false;
    std::optional<int> picturesBeforeCut;
    std::optional<int> picturesBeforeDamage;
};

// A link that carries a stream: the header, then one Data event for each frame.
class PLATFORM_API StreamLink : public Link
{
protected:
    StreamLink(Route route, Sink sink, const Description& camera, StreamFaults faults);

    bool HasSentHeader() const { return m_writer.has_value(); }
    void SendHeader(streamformat::AudioFormat audio);
    void Send(const streamformat::Frame& frame);

private:
    const std::string m_key;
    const streamformat::Packaging m_packaging;
    StreamFaults m_faults;
    std::optional<streamformat::Writer> m_writer;
};
} // namespace cameras
