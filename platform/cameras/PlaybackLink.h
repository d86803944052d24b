#pragma once

#include "cameras/Pacer.h"
#include "cameras/StreamLink.h"
#include "streamformat/Clip.h"

namespace cameras {
class Camera;

// The piece of one recording that lies in a range.
struct Segment
{
    const Recording* recording;
    Millis origin; // the recording's start
    Millis begin;
    Millis end;
};

enum class Refusal
{
    None,
    BadRequest,
    NoRecording,
    NoVideo
};

// The answer to a request: an error that a test has asked for, in the client's numbers, or else the camera's.
struct Verdict
{
    int error = 0;
    Refusal refusal = Refusal::None;
};

// Plays the recordings of a range, each from the key frame at or before the range's beginning, and then says
// End. It can still be moved after that. Any thread may control it.
class PLATFORM_API PlaybackLink : public StreamLink
{
public:
    // A pace of 0 sends as fast as the sink takes it.
    PlaybackLink(Route route, Sink sink, std::shared_ptr<Camera> camera, StreamFaults faults,
                 std::vector<Segment> segments, double pace);

    Verdict Pause();
    Verdict Resume();
    // An even code 2k plays 2^k times as fast, an odd one 2k+1 that many times slower.
    Verdict SetSpeed(int code, const std::string& osdTime = {}, int mode = 0);
    // Also ends a pause. An empty `end` keeps the range's. With an id, SeekDone precedes the new frames.
    Verdict Seek(const std::string& begin, const std::string& end, const std::string& id);

private:
    struct Move
    {
        std::vector<Segment> segments;
        std::string id;
    };

    Millis Step() override;
    Verdict SetPaused(Call call, bool paused);
    void TakeMove();
    void EnterSegment(size_t segment);

    const std::shared_ptr<Camera> m_camera;
    const double m_pace;
    std::atomic<bool> m_paused = false;
    std::atomic<double> m_speed = 1;

    WPX_Mutex m_moveLock;
    std::optional<Move> m_move GUARDED_BY(m_moveLock);
    Millis m_rangeEnd GUARDED_BY(m_moveLock);

    // The link's thread alone uses these.
    std::shared_ptr<const streamformat::Clip> m_clip;
    std::vector<Segment> m_segments;
    size_t m_segment = 0;
    uint64_t m_index = 0;
    Millis m_pacedUpTo{0};
    Pacer m_pacer;
};
} // namespace cameras
