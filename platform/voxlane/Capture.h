#pragma once

#include "sound/Device.h"
#include "voxlane/Codec.h"

#include <wpx.h>

#include <optional>

namespace voxlane {

// A capture handle: a thread that reads the device, encodes, and hands each frame to the callback.
class Capture
{
public:
    static constexpr auto kDirection = sound::Direction::Capture;

    explicit Capture(sound::Device device) : m_device(std::move(device)) {}
    ~Capture() { Stop(); }

    VoxlaneError Register(const TalkAudioParam& format, VoxlaneFrameCallback callback, void* user);
    VoxlaneError Start();
    VoxlaneError Stop();

private:
    void Run();
    bool ReadFrame(std::span<int16_t> samples);

    // The thread's own while it runs.
    sound::Device m_device;
    std::optional<Encoder> m_encoder;
    VoxlaneFrameCallback m_callback = nullptr;
    void* m_user = nullptr;

    WPX_Event m_stop;
    WPX_Thread m_thread;
};

} // namespace voxlane
