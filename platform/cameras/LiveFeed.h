#pragma once

#include "cameras/Link.h"
#include "streamformat/Clip.h"

#include <optional>

namespace cameras {
// A camera's live timeline for as long as somebody watches it. Its thread takes frames from the source at
// their rate and keeps the latest; every viewer reads those same frames, at its own pace. It ends with its
// last viewer, or with its source.
class LiveFeed
{
public:
    // Where a viewer stands in the feed.
    struct Cursor
    {
        int lag = 0;
        std::optional<uint64_t> next;
    };

    // The clip has been running since the wall-clock time `origin`.
    LiveFeed(const std::shared_ptr<const streamformat::Clip>& clip, Millis origin);
    explicit LiveFeed(const std::string& address);
    ~LiveFeed();

    // A feed begins with its first viewer, and wakes each for every picture. False when it has ended.
    bool Join(Link* viewer);
    // Never waits for the source.
    void Leave(Link* viewer);
    bool HasEnded() const;

    // Gives a source that is still connecting a moment. False when it has failed.
    bool AwaitSource();
    // Nothing while the source is connecting.
    std::optional<streamformat::AudioFormat> Audio() const;
    // A viewer that is new, or has fallen out of the kept frames, starts at the latest key frame.
    std::optional<streamformat::Frame> Next(Cursor& cursor) const;

private:
    void PlayClip(const streamformat::Clip& clip, uint64_t index, Millis origin, Millis now);
    void PassThrough(const std::string& address);
    void Publish(streamformat::Frame frame);
    void End();
    bool IsVisible(const streamformat::Frame& frame, int lag) const REQUIRES(m_lock);

    streamformat::Input m_input;
    WPX_Event m_ending;
    WPX_Event m_settled;

    mutable WPX_Mutex m_lock;
    std::function<void()> m_body GUARDED_BY(m_lock);
    std::vector<Link*> m_viewers GUARDED_BY(m_lock);
    std::optional<streamformat::AudioFormat> m_audio GUARDED_BY(m_lock);
    std::deque<streamformat::Frame> m_frames GUARDED_BY(m_lock);
    uint64_t m_dropped GUARDED_BY(m_lock) = 0;

    WPX_Thread m_thread;
};
} // namespace cameras
