#pragma once

#include "cameras/Link.h"

namespace cameras {
// Where a client's session keeps its link. Any thread may stop it, even the link's own or several at once.
class LinkSlot
{
public:
    LinkSlot() = default;
    ~LinkSlot() { Close(); }
    LinkSlot(const LinkSlot&) = delete;
    LinkSlot& operator=(const LinkSlot&) = delete;

    // Stops the link before it. False when the slot has been closed, or the link does not start.
    bool Start(const std::shared_ptr<Link>& link)
    {
        WPX_Guard guard(&m_lock);
        if (m_closed)
            return false;
        const auto earlier = std::exchange(m_link, link);
        guard.Release();
        if (earlier)
            earlier->Stop();
        return link->Start();
    }

    // The link stays in the slot, so that a second stop waits for its last event as well.
    void Stop()
    {
        if (const auto link = Held())
            link->Stop();
    }

    // Also refuses a start that is under way.
    void Close()
    {
        {
            WPX_Guard guard(&m_lock);
            m_closed = true;
        }
        Stop();
    }

    // Null unless a link of that class is open.
    template <class Kind = Link>
    std::shared_ptr<Kind> Open() const
    {
        const auto link = Held();
        return link && link->IsOpen() ? std::dynamic_pointer_cast<Kind>(link) : nullptr;
    }

private:
    std::shared_ptr<Link> Held() const
    {
        WPX_Guard guard(&m_lock);
        return m_link;
    }

    mutable WPX_Mutex m_lock;
    std::shared_ptr<Link> m_link GUARDED_BY(m_lock);
    bool m_closed GUARDED_BY(m_lock) = false;
};
} // namespace cameras
