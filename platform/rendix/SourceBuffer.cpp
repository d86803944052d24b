/*
 * Splits incoming bytes into packets, unpacks each with the cipher, places it on the timeline and
 * queues it under a byte limit until Pop removes it.
 */
#include "rendix/SourceBuffer.h"

namespace rendix {

bool SourceBuffer::Input(streamformat::Bytes data, streamformat::Cipher& cipher)
{
    // An empty buffer takes anything, or a frame larger than it would stop the stream for good.
    if (!m_samples.empty() && m_bytes + m_reader.Buffered() + data.size() > m_capacity)
        return false;

    m_reader.Feed(data);
    while (const auto packet = m_reader.Next())
    {
        auto frame = packet->Unpack(cipher);
        const auto position = frame ? m_timeline.Place(*frame) : std::nullopt;
        if (!position)
            continue;
        m_samples.push_back(
            {.frame = std::move(*frame), .position = *position, .inputSize = packet->inputSize});
        // Pop subtracts the same stored size, so the total is back at 0 when the queue is empty.
        m_bytes += packet->inputSize;
        m_pictures += packet->frame.IsVideo() ? 1 : 0;
    }
    return true;
}

// Needs a queued frame; Front() returns null when there is none.
void SourceBuffer::Pop()
{
    m_bytes -= m_samples.front().inputSize;
    m_pictures -= m_samples.front().frame.IsVideo() ? 1 : 0;
    m_samples.pop_front();
}

void SourceBuffer::Reset()
{
    m_reader.Clear();
    m_timeline.Break();
    m_samples.clear();
    m_bytes = 0;
    m_pictures = 0;
}

} // namespace rendix
