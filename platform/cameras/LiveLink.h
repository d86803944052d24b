/*
 * Lets one viewer draw frames from a shared LiveFeed. Watch joins the feed; after that, Step sends
 * the header once and then one frame per call, returning kUntilWoken when the feed has nothing for
 * it yet.
 */
#pragma once

#include "cameras/Footage.h"
#include "cameras/StreamLink.h"

namespace cameras {
// One viewer of a camera's live feed, some frames behind it.
class LiveLink : public StreamLink
{
public:
    LiveLink(Route route, Sink sink, const Description& camera, StreamFaults faults, int lag)
        : StreamLink(route, std::move(sink), camera, faults), m_cursor{lag}
    {}
    // The feed holds a bare pointer to this link, so the link has to be off its list before it
    // goes.
    ~LiveLink() override { LiveLink::Leave(); }

    // Before the start. False when the source has failed.
    bool Watch(Footage& footage)
    {
        m_feed = footage.JoinLive(this);
        return m_feed && m_feed->AwaitSource();
    }

private:
    Millis Step() override
    {
        if (!HasSentHeader())
        {
            // While the source is connecting there is no format; the feed's next picture wakes the
            // link to ask again.
            const auto audio = m_feed->Audio();
            if (!audio)
                return kUntilWoken;
            SendHeader(*audio);
            return Millis::zero();
        }
        const auto frame = m_feed->Next(m_cursor);
        if (!frame)
            return kUntilWoken;
        Send(*frame);
        return Millis::zero();
    }

    void Leave() override
    {
        // Clearing m_feed makes a second call, such as the destructor's, do nothing.
        if (m_feed)
            std::exchange(m_feed, nullptr)->Leave(this);
    }

    std::shared_ptr<LiveFeed> m_feed;
    LiveFeed::Cursor m_cursor;
};
} // namespace cameras
