#pragma once

#include "streamformat/Stamp.h"

#include <atomic>
#include <string>

namespace streamformat {

class Demuxer;

// Reads the H.264 video of anything that libavformat opens, without re-encoding it, and its sound if that is
// MPEG audio. One thread opens and reads; any thread may interrupt.
class Input
{
public:
    Input();
    ~Input();

    // Whether `location` is an address such as rtsp://..., and not the path of a file.
    static bool IsAddress(std::string_view location);

    // Both block until the first key frame has come, or they are interrupted. On failure Error() says why,
    // without the location.
    bool OpenFile(const std::string& path);
    bool OpenAddress(const std::string& address);
    const std::string& Error() const { return m_error; }

    // The next frame, blocking until it has arrived. The first is a key frame with number 1, and times count
    // from it. Nothing at the end, after an interruption, and when a peer has gone or stays silent.
    std::optional<Frame> Read();

    // Makes the running call and all later ones fail within a tenth of a second.
    void Interrupt() { m_interrupted = true; }

    AudioFormat Audio() const;

    // The stamp of the last picture read (after opening, of the first), if it was once in a camera's stream.
    std::optional<Stamp> LastStamp() const;

    // The length of a file; 0 if it is not known.
    Millis Duration() const;

    // Goes on reading at a key frame at or before `position`. Times stay true, numbers do not.
    bool Seek(Millis position);

private:
    bool Open();

    std::atomic<bool> m_interrupted = false;
    std::string m_url;
    const char* m_options = "";
    std::string m_error;
    std::unique_ptr<Demuxer> m_demuxer;
};

} // namespace streamformat
