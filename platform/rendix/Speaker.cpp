#include "rendix/Speaker.h"

// The header leaves snd_lib_error_set_local outside its own linkage block.
extern "C" {
#include <alsa/asoundlib.h>
}

namespace rendix {
namespace {

using namespace std::chrono_literals;

// The device starts once its buffer is full, so this is both the delay and the jitter that is evened out.
constexpr std::chrono::microseconds kLatency = 120ms;

} // namespace

void Speaker::Close::operator()(snd_pcm_t* device) const
{
    snd_pcm_close(device);
}

void Speaker::Open(int sampleRate, int channels)
{
    m_sampleRate = sampleRate;
    m_channels = channels;
    // Keeps ALSA's complaints off the terminal, for this thread only.
    snd_lib_error_set_local([](const char*, int, const char*, int, const char*, va_list) {});

    for (const char* name : {"default", "null"})
    {
        m_device.reset();
        snd_pcm_t* device = nullptr;
        if (snd_pcm_open(&device, name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
            continue;
        m_device.reset(device);
        if (snd_pcm_set_params(device, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, channels,
                               sampleRate,
                               /*soft_resample=*/1, kLatency.count()) >= 0)
            return;
    }
    m_device.reset();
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
        for (int16_t& sample : samples)
            sample = static_cast<int16_t>(sample * volume / UINT16_MAX);

        const auto write = [&] { return snd_pcm_writei(m_device.get(), samples.data(), sound->nb_samples); };
        if (const auto result = write();
            (result == -EPIPE || result == -ESTRPIPE) && snd_pcm_prepare(m_device.get()) >= 0)
            write();
    }
}

} // namespace rendix
