#include "voxlane/Player.h"

#include <cmath>

namespace voxlane {

VoxlaneError Player::OpenStream(const TalkAudioParam& format)
{
    if (m_playing)
        return VOXLANE_ERROR_ORDER;
    m_decoder.emplace(format);
    if (m_device.Configure(static_cast<int>(format.sampleRate), format.channels))
        return VOXLANE_ERROR_NONE;
    m_decoder.reset();
    return VOXLANE_ERROR_FORMAT;
}

VoxlaneError Player::Start()
{
    m_playing = m_decoder.has_value();
    return m_playing ? VOXLANE_ERROR_NONE : VOXLANE_ERROR_ORDER;
}

VoxlaneError Player::Stop()
{
    m_playing = false;
    return VOXLANE_ERROR_NONE;
}

VoxlaneError Player::Input(streamformat::Bytes frame)
{
    if (!m_playing)
        return VOXLANE_ERROR_ORDER;
    m_samples.clear();
    if (!m_decoder->Decode(frame, m_samples))
        return VOXLANE_ERROR_DATA;
    for (int16_t& sample : m_samples)
        sample = static_cast<int16_t>(sample * m_volume / VOXLANE_FULL_VOLUME);
    m_device.Write(m_samples);
    return VOXLANE_ERROR_NONE;
}

VoxlaneError Player::SetVolume(float volume)
{
    if (!(volume >= 0 && volume <= 1))
        return VOXLANE_ERROR_PARAMETER;
    // Rounded up, so that a caller who scales it back and truncates reads what was set.
    m_volume = static_cast<int>(std::ceil(volume * VOXLANE_FULL_VOLUME));
    return VOXLANE_ERROR_NONE;
}

} // namespace voxlane
