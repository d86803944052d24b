#include "cameras/Footage.h"

#include "cameras/Jpeg.h"
#include "cameras/Report.h"
#include "cameras/Time.h"

#include <filesystem>

namespace cameras {
namespace {
constexpr Millis kRecordedLength = 1s;
// The timeline is this old when it is first watched, so that even the relay has a frame to show at once.
constexpr Millis kHeadStart = 200ms;

// Cameras that show the same file share its frames.
class ClipFiles
{
public:
    std::shared_ptr<const streamformat::Clip> Load(const std::string& path)
    {
        WPX_Guard guard(&m_lock);
        auto clip = m_clips[path].lock();
        if (clip)
            return clip;

        // Anything but a file could block the open, and with it the stop.
        std::error_code ignored;
        std::string error = "no such file";
        if (std::filesystem::is_regular_file(path, ignored))
            clip = streamformat::Clip::Load(path, error);
        if (!clip)
            Report("the source " + path + " does not open: " + error);
        m_clips[path] = clip;
        return clip;
    }

private:
    WPX_Mutex m_lock;
    std::map<std::string, std::weak_ptr<const streamformat::Clip>> m_clips GUARDED_BY(m_lock);
};
} // namespace

Footage::Footage(std::string source)
    : m_source(std::move(source)), m_isAddress(streamformat::Input::IsAddress(m_source))
{}

bool Footage::IsAvailable()
{
    if (m_isAddress)
        return true;
    WPX_Guard guard(&m_lock);
    if (!m_clip)
        m_clip = m_source.empty() ? streamformat::Clip::Pattern() : WPX_Immortal<ClipFiles>().Load(m_source);
    return m_clip != nullptr;
}

std::shared_ptr<LiveFeed> Footage::JoinLive(Link* viewer)
{
    if (!IsAvailable())
        return nullptr;
    // Declared before the guard: its thread is joined outside the lock.
    std::shared_ptr<LiveFeed> ended;
    WPX_Guard guard(&m_lock);
    if (m_feed && m_feed->Join(viewer))
        return m_feed;

    if (!m_liveOrigin)
        m_liveOrigin = WallClock() - kHeadStart;
    ended = std::exchange(m_feed, m_isAddress ? std::make_shared<LiveFeed>(m_source)
                                              : std::make_shared<LiveFeed>(m_clip, *m_liveOrigin));
    return m_feed->Join(viewer) ? m_feed : nullptr;
}

void Footage::Settle()
{
    std::shared_ptr<LiveFeed> ended;
    WPX_Guard guard(&m_lock);
    if (m_feed && m_feed->HasEnded())
        ended.swap(m_feed);
}

std::shared_ptr<const streamformat::Clip> Footage::Clip(streamformat::Input& input)
{
    if (!IsAvailable())
        return nullptr;
    {
        WPX_Guard guard(&m_lock);
        if (m_clip)
            return m_clip;
    }
    const auto clip =
        input.OpenAddress(m_source) ? streamformat::Clip::Record(input, kRecordedLength) : nullptr;
    WPX_Guard guard(&m_lock);
    if (!m_clip)
        m_clip = clip;
    return m_clip;
}

std::string Footage::Jpeg(streamformat::Input& input)
{
    const auto clip = Clip(input);
    return clip ? ToJpeg(*clip->At(0).payload) : std::string();
}
} // namespace cameras
