#include "cameras/StreamLink.h"

namespace cameras {
using streamformat::Packaging;

StreamLink::StreamLink(Route route, Sink sink, const Description& camera, StreamFaults faults)
    : Link(route, std::move(sink)), m_key(camera.key),
      m_packaging(camera.rtp ? Packaging::Rtp : Packaging::Ps), m_faults(faults)
{}

void StreamLink::SendHeader(streamformat::AudioFormat audio)
{
    const auto header = m_writer.emplace(audio, m_packaging, m_key).StreamHeader();
    Say({Event::Header, header});
    if (m_faults.silentAfterHeader)
        Silence();
}

void StreamLink::Send(const streamformat::Frame& frame)
{
    if (frame.IsVideo() && m_faults.picturesBeforeCut && (*m_faults.picturesBeforeCut)-- == 0)
        return Cut();
    Say({Event::Data, m_writer->Write(frame)});
}
} // namespace cameras
