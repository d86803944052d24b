#pragma once

#include "sound/Device.h"
#include "voxlane/Codec.h"

#include <optional>

namespace voxlane {

// A play handle. It decodes on the caller's thread and never blocks: the sender sets the pace.
class Player
{
public:
    static constexpr auto kDirection = sound::Direction::Play;

    explicit Player(sound::Device device) : m_device(std::move(device)) {}

    VoxlaneError OpenStream(const TalkAudioParam& format);
    VoxlaneError Start();
    VoxlaneError Stop();
    VoxlaneError Input(streamformat::Bytes frame);

    VoxlaneError SetVolume(float volume);
    int Volume() const { return m_volume; }

private:
    sound::Device m_device;
    std::optional<Decoder> m_decoder;
    std::vector<int16_t> m_samples;
    bool m_playing = false;
    int m_volume = VOXLANE_FULL_VOLUME;
};

} // namespace voxlane
