/*
 * Plays and captures 16-bit sound through non-blocking ALSA handles. Open replaces the handle,
 * Configure sets its format and channel count, and Write and Read then use that count to convert
 * between samples and ALSA's frames. Names and DefaultName need no object, since they probe with a
 * device of their own. Quiet mutes ALSA's messages during these calls.
 */
#include "sound/Device.h"

// The header leaves snd_lib_error_set_local outside its own linkage block.
extern "C" {
#include <alsa/asoundlib.h>
}

#include <chrono>

namespace sound {
namespace {

using namespace std::chrono_literals;

// A device starts to play once its buffer is full, so this is both the delay and the jitter that is evened
// out.
constexpr std::chrono::microseconds kLatency = 120ms;
constexpr auto kLongestReadWait = 20ms;

// Silences ALSA on this thread, for this scope only: the host may use it too.
class Quiet
{
public:
    ~Quiet() { snd_lib_error_set_local(m_previous); }

private:
    // The setter returns the handler it replaces, so scopes can nest: Names holds one while Open,
    // called through DefaultName, sets and restores another.
    const snd_local_error_handler_t m_previous =
        snd_lib_error_set_local([](const char*, int, const char*, int, const char*, va_list) {});
};

std::string HintText(const void* hint, const char* field)
{
    const std::unique_ptr<char, decltype(&free)> text(snd_device_name_get_hint(hint, field), &free);
    return text ? text.get() : "";
}

} // namespace

void Device::Close::operator()(snd_pcm_t* pcm) const
{
    snd_pcm_close(pcm);
}

std::string Device::DefaultName(Direction direction)
{
    return Device().Open("default", direction) ? "default" : "null";
}

std::vector<std::string> Device::Names(Direction direction)
{
    const Quiet quiet;
    std::vector<std::string> names = {DefaultName(direction)};
    void** hints = nullptr;
    if (snd_device_name_hint(/*card=*/-1, "pcm", &hints) < 0)
        return names;
    // Keeps the start of the list for freeing, since the loop moves `hints` along.
    const std::unique_ptr<void*, decltype(&snd_device_name_free_hint)> owned(hints,
                                                                             &snd_device_name_free_hint);

    const char* const otherDirection = direction == Direction::Capture ? "Output" : "Input";
    for (; *hints; ++hints)
    {
        std::string name = HintText(*hints, "NAME");
        // A device without an IOID serves both directions and is kept. "default" is skipped
        // because it is either first already or has just failed to open.
        if (HintText(*hints, "IOID") != otherDirection && name != "default" && name != names.front())
            names.push_back(std::move(name));
    }
    return names;
}

bool Device::Open(const std::string& name, Direction direction)
{
    const Quiet quiet;
    // The old device is closed first, since hardware may admit only one opener.
    m_pcm.reset();
    snd_pcm_t* pcm = nullptr;
    const auto stream = direction == Direction::Capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
    if (snd_pcm_open(&pcm, name.c_str(), stream, SND_PCM_NONBLOCK) < 0)
        return false;
    m_pcm.reset(pcm);
    return true;
}

bool Device::Configure(int sampleRate, int channels)
{
    const Quiet quiet;
    m_channels = channels;
    return snd_pcm_set_params(m_pcm.get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, channels,
                              sampleRate,
                              /*soft_resample=*/1, kLatency.count()) >= 0;
}

bool Device::KeepsTime() const
{
    const snd_pcm_type_t type = snd_pcm_type(m_pcm.get());
    return type != SND_PCM_TYPE_NULL && type != SND_PCM_TYPE_FILE;
}

void Device::Write(std::span<const int16_t> samples)
{
    const Quiet quiet;
    const auto write = [&] {
        return snd_pcm_writei(m_pcm.get(), samples.data(), samples.size() / m_channels);
    };
    // An underrun or a suspend stops the device, so it is prepared and the write tried once more.
    // A full buffer gives -EAGAIN, and the samples are dropped.
    if (const auto result = write();
        (result == -EPIPE || result == -ESTRPIPE) && snd_pcm_prepare(m_pcm.get()) >= 0)
        write();
}

long Device::Read(std::span<int16_t> samples)
{
    const Quiet quiet;
    // Starts the capture before waiting for it, the first time and again after snd_pcm_recover has
    // prepared the device.
    if (snd_pcm_state(m_pcm.get()) == SND_PCM_STATE_PREPARED)
        snd_pcm_start(m_pcm.get());
    snd_pcm_wait(m_pcm.get(), kLongestReadWait.count());

    const auto frames = snd_pcm_readi(m_pcm.get(), samples.data(), samples.size() / m_channels);
    if (frames >= 0)
        return frames * m_channels;
    // A successful recovery gives 0, so an overrun reads as no samples; an error that cannot be
    // mended stays negative.
    return frames == -EAGAIN ? 0 : snd_pcm_recover(m_pcm.get(), static_cast<int>(frames), /*silent=*/1);
}

} // namespace sound
