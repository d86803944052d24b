#pragma once

#include "rendix/Decoder.h"
#include "sound/Device.h"

namespace rendix {

// Plays MPEG audio on ALSA's default device, or on its null device when there is no sound card. It never
// blocks: the pictures set the pace, and sound that finds the device full is dropped.
class Speaker
{
public:
    void Play(streamformat::Bytes data, uint16_t volume);

private:
    void Open(int sampleRate, int channels);

    Decoder m_decoder{"mp2"}; // it decodes every layer
    sound::Device m_device;
    int m_sampleRate = 0;
    int m_channels = 0;
};

} // namespace rendix
