#pragma once

#include "cameras/Link.h"
#include "cameras/LiveFeed.h"

namespace cameras {
// Everything that a camera makes of its source: the live feed, the clip that its recordings repeat, and a
// still picture. Each is made when it is first wanted. For any thread.
class Footage
{
public:
    explicit Footage(std::string source);

    // False for a file that cannot be read. An address is not dialled for this.
    bool IsAvailable();

    // Joins the feed that is running, or else a new one. Null when the source is not available.
    std::shared_ptr<LiveFeed> JoinLive(Link* viewer);
    // Joins the thread of a feed that has ended.
    void Settle();

    // From an address these first record a little, through `input`. Null or empty on failure.
    std::shared_ptr<const streamformat::Clip> Clip(streamformat::Input& input);
    std::string Jpeg(streamformat::Input& input);

private:
    const std::string m_source;
    const bool m_isAddress;

    WPX_Mutex m_lock;
    std::shared_ptr<const streamformat::Clip> m_clip GUARDED_BY(m_lock);
    std::shared_ptr<LiveFeed> m_feed GUARDED_BY(m_lock);
    std::optional<Millis> m_liveOrigin GUARDED_BY(m_lock);
};
} // namespace cameras
