/*
 * Decodes MPEG audio, scales it by the volume and writes it to a device that is reopened whenever
 * the decoded rate or channel count changes.
 */
#include "rendix/Speaker.h"

namespace rendix {

using namespace std::chrono_literals;

void Speaker::Open(int sampleRate, int channels)
{
    // Both are kept even if the device fails, so Play does not try again for every frame of the
    // same format.
    m_sampleRate = sampleRate;
    m_channels = channels;
    m_device = {};
    const auto direction = sound::Direction::Play;
    if (m_device.Open(sound::Device::DefaultName(direction), direction) &&
        !m_device.Configure(sampleRate, channels))
        m_device = {};
}

void Speaker::Play(streamformat::Bytes data, uint16_t volume)
{
    m_decoder.Send(data, 0ms);
    while (const auto sound = m_decoder.Receive())
    {
        const int channels = sound->ch_layout.nb_channels;
        if (sound->sample_rate != m_sampleRate || channels != m_channels)
            Open(sound->sample_rate, channels);
        if (!m_device || sound->format != AV_SAMPLE_FMT_S16)
            continue;

        const std::span samples(reinterpret_cast<int16_t*>(sound->data[0]), sound->nb_samples * channels);
        // The largest product, -32768 * 65535 = -2147450880, still fits a 32-bit int.
        for (int16_t& sample : samples)
            sample = static_cast<int16_t>(sample * volume / UINT16_MAX);
        m_device.Write(samples);
    }
}

} // namespace rendix
