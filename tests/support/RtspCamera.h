// An IP camera as a host meets it: a video file, looped, served as a live stream over RTSP.
#pragma once

#include "support/Loopback.h"

#include <atomic>
#include <string>
#include <thread>

// It serves one viewer at a time, over the RTSP connection itself; `ffmpeg` paces and packs the pictures.
class RtspCamera
{
public:
    explicit RtspCamera(const std::string& clip);
    ~RtspCamera();
    RtspCamera(const RtspCamera&) = delete;
    RtspCamera& operator=(const RtspCamera&) = delete;

    std::string Address() const { return "rtsp://" + m_port.Address() + "/live"; }

private:
    void Serve();
    void Answer(int viewer);
    void Stream(int viewer);

    const std::string m_clip;
    std::string m_sdp;
    LoopbackPort m_port;
    std::atomic<bool> m_closing = false;
    std::thread m_thread;
};
