/*
 * Packages frames for one link and applies the faults arranged for it. SendHeader has to come
 * before Send, since it creates the writer that Send uses unchecked.
 */
#include "cameras/StreamLink.h"

namespace cameras {
using streamformat::Packaging;

namespace {
// Counts the pictures down to the one that a fault hits.
bool IsNextPicture(const streamformat::Frame& frame, std::optional<int>& picturesBefore)
{
    // The order of the tests keeps sound out of the count. Starting from 2, two pictures pass and
    // the third is hit; the count then goes below zero, so the fault strikes once.
    return frame.IsVideo() && picturesBefore && (*picturesBefore)-- == 0;
}
} // namespace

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
    // The picture that triggers the cut is not sent, nor counted towards the damage.
    if (IsNextPicture(frame, m_faults.picturesBeforeCut))
        return Cut();
    const bool damaged = IsNextPicture(frame, m_faults.picturesBeforeDamage);
    Say({Event::Data, damaged ? m_writer->WriteDamaged(frame) : m_writer->Write(frame)});
}
} // namespace cameras
