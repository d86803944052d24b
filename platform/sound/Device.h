#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct _snd_pcm;

namespace sound {

enum class Direction
{
    Capture,
    Play
};

// An open ALSA device for 16-bit samples, used by one thread at a time. ALSA's complaints stay off the
// terminal.
class Device
{
public:
    // The device that works comes first: the default one, or the null device when there is no sound card.
    static std::vector<std::string> Names(Direction direction);
    static std::string DefaultName(Direction direction);

    bool Open(const std::string& name, Direction direction);
    bool Configure(int sampleRate, int channels);
    explicit operator bool() const { return m_pcm != nullptr; }

    // False for a device that moves samples as fast as it is asked to, such as the null device.
    bool KeepsTime() const;

    // Never blocks: what finds the device full is dropped.
    void Write(std::span<const int16_t> samples);
    // The count of samples read, after a short wait at most; negative when the device has failed.
    long Read(std::span<int16_t> samples);

private:
    struct Close
    {
        void operator()(_snd_pcm* pcm) const;
    };

    std::unique_ptr<_snd_pcm, Close> m_pcm;
    int m_channels = 1;
};

} // namespace sound
