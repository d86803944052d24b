#include "streamformat/Timeline.h"

namespace streamformat {

std::optional<Millis> Timeline::Place(const Frame& frame)
{
    if (!frame.IsVideo())
        return PlaceAudio(frame);

    const bool follows = m_inStep && frame.number == m_number + 1;
    m_inStep = follows || frame.IsKey();
    if (!m_inStep)
        return std::nullopt;

    const Millis interval = frame.time - m_time;
    if (follows && interval > Millis::zero() && interval <= kLongestInterval)
        m_interval = interval;
    m_position = m_position ? *m_position + m_interval : Millis::zero();
    m_number = frame.number;
    m_time = frame.time;
    return m_position;
}

std::optional<Millis> Timeline::PlaceAudio(const Frame& frame)
{
    const Millis lead = frame.time - m_time;
    if (!m_inStep || !m_position || std::chrono::abs(lead) > kLongestInterval ||
        *m_position + lead <= m_audioPosition)
        return std::nullopt;

    m_audioPosition = *m_position + lead;
    return m_audioPosition;
}

} // namespace streamformat
