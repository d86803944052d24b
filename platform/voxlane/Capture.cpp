#include "voxlane/Capture.h"

namespace voxlane {

VoxlaneError Capture::Register(const TalkAudioParam& format, VoxlaneFrameCallback callback, void* user)
{
    if (m_thread.IsJoinable())
        return VOXLANE_ERROR_ORDER;
    m_encoder.emplace(format);
    if (!m_device.Configure(m_encoder->SampleRate(), format.channels))
        return VOXLANE_ERROR_FORMAT;
    m_callback = callback;
    m_user = user;
    return VOXLANE_ERROR_NONE;
}

VoxlaneError Capture::Start()
{
    if (!m_encoder || !m_callback || m_thread.IsJoinable())
        return VOXLANE_ERROR_ORDER;
    m_stop.Reset();
    return m_thread.Start("Capture", [this] { Run(); }) ? VOXLANE_ERROR_NONE : VOXLANE_ERROR_RESOURCE;
}

VoxlaneError Capture::Stop()
{
    m_stop.Set();
    m_thread.Join();
    return VOXLANE_ERROR_NONE;
}

void Capture::Run()
{
    std::vector<int16_t> samples(m_encoder->FrameSamples());
    const auto frameTime =
        WPX_Clock::duration(1s) * static_cast<int64_t>(samples.size()) / m_encoder->SampleRate();
    const auto deliver = [this](streamformat::Bytes bytes) {
        const VoxlaneFrame frame{bytes.data(), static_cast<uint32_t>(bytes.size())};
        m_callback(&frame, m_user);
    };

    for (auto due = WPX_Clock::now(); ReadFrame(samples);)
    {
        if (!m_device.KeepsTime())
        {
            // Time that was skipped is not made up for in a burst.
            const auto now = WPX_Clock::now();
            due = std::max(due + frameTime, now);
            if (m_stop.Wait(std::chrono::ceil<std::chrono::milliseconds>(due - now)))
                return;
        }
        m_encoder->Encode(samples, deliver);
    }
}

bool Capture::ReadFrame(std::span<int16_t> samples)
{
    while (!samples.empty())
    {
        const long count = m_stop.IsSet() ? -1 : m_device.Read(samples);
        if (count < 0)
            return false;
        samples = samples.subspan(count);
    }
    return true;
}

} // namespace voxlane
