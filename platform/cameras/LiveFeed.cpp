/*
 * Turns a clip or the source at an address into one shared queue of frames. The constructors leave
 * the lasting work in m_body, which the first Join hands to the thread. Its frames go through
 * Publish, which wakes the viewers, and they pull them with Next. m_settled says that connecting
 * is over, m_ending that the feed is.
 */
#include "cameras/LiveFeed.h"

#include "cameras/Pacer.h"
#include "cameras/Report.h"
#include "cameras/Time.h"

namespace cameras {
using streamformat::Frame;

namespace {
// Half a minute of pictures and sound.
constexpr size_t kKeptFrames = 2048;
// How far back a feed begins, so that a viewer that lags has its key frame at once.
constexpr Millis kHistory = 2s;
// An open blocks the client's stop, so it waits only briefly. A source that takes longer starts out silent.
constexpr Millis kConnectPatience = 250ms;
} // namespace

LiveFeed::LiveFeed(const std::shared_ptr<const streamformat::Clip>& clip, Millis origin)
    : m_audio(clip->Audio())
{
    // An origin in the future counts as now, so the offset into the clip is never negative. If the
    // clip has run for 10 s, the queue is filled from the key frame for 8 s up to the present.
    const Millis now = std::max(WallClock(), origin);
    uint64_t index = clip->KeyIndexAt(std::max(now - origin - kHistory, Millis::zero()));
    for (; clip->At(index, origin).time <= now; ++index)
        Publish(clip->At(index, origin));
    m_settled.Set();
    m_body = [=, this] { PlayClip(*clip, index, origin, now); };
}

LiveFeed::LiveFeed(const std::string& address) : m_body([this, address] { PassThrough(address); }) {}

LiveFeed::~LiveFeed()
{
    End();
    m_thread.Join();
}

void LiveFeed::PlayClip(const streamformat::Clip& clip, uint64_t index, Millis origin, Millis now)
{
    Pacer pacer;
    for (;; ++index)
    {
        Frame frame = clip.At(index, origin);
        if (frame.IsVideo())
        {
            // The first gap runs from the constructor's now. Sound is not paced and follows the
            // picture before it.
            pacer.Advance(frame.time - std::exchange(now, frame.time));
            if (m_ending.Wait(pacer.Remaining()))
                return;
        }
        Publish(std::move(frame));
    }
}

void LiveFeed::PassThrough(const std::string& address)
{
    if (m_input.OpenAddress(address))
    {
        {
            // The format must be in place before m_settled is set, since a viewer released by it
            // asks for the format next.
            WPX_Guard guard(&m_lock);
            m_audio = m_input.Audio();
        }
        m_settled.Set();
        std::optional<Millis> origin;
        while (auto frame = m_input.Read())
        {
            if (!origin)
                origin = WallClock();
            frame->time += *origin;
            Publish(std::move(*frame));
        }
    }
    else if (!HasEnded())
    {
        Report("a camera's source does not open: " + m_input.Error());
    }
    End();
}

void LiveFeed::Publish(Frame frame)
{
    const bool isPicture = frame.IsVideo();
    WPX_Guard guard(&m_lock);
    m_frames.push_back(std::move(frame));
    if (m_frames.size() > kKeptFrames)
    {
        m_frames.pop_front();
        ++m_dropped;
    }
    // Sound goes out with the pictures, which saves most of the wake-ups.
    if (isPicture)
        for (Link* viewer : m_viewers)
            viewer->Wake();
}

void LiveFeed::End()
{
    // Set first, so that a waiter released by m_settled already finds HasEnded true. Join and
    // Leave call End while holding m_lock, so it must not take that lock.
    m_ending.Set();
    m_settled.Set();
    m_input.Interrupt();
}

bool LiveFeed::HasEnded() const
{
    return m_ending.IsSet();
}

bool LiveFeed::Join(Link* viewer)
{
    WPX_Guard guard(&m_lock);
    // Emptying m_body lets later viewers share the running thread instead of starting another.
    if (m_body && !m_thread.Start("camera-feed", std::exchange(m_body, nullptr)))
        End();
    if (HasEnded())
        return false;
    m_viewers.push_back(viewer);
    return true;
}

void LiveFeed::Leave(Link* viewer)
{
    WPX_Guard guard(&m_lock);
    if (std::erase(m_viewers, viewer) > 0 && m_viewers.empty())
    {
        End();
        m_frames.clear();
    }
}

bool LiveFeed::AwaitSource()
{
    m_settled.Wait(kConnectPatience);
    return !HasEnded();
}

std::optional<streamformat::AudioFormat> LiveFeed::Audio() const
{
    WPX_Guard guard(&m_lock);
    return m_audio;
}

bool LiveFeed::IsVisible(const Frame& frame, int lag) const
{
    // With a lag of 3 and 10 as the newest number, frame 7 is visible and frame 8 is not. m_frames
    // must not be empty.
    return static_cast<int64_t>(m_frames.back().number) - frame.number >= lag;
}

std::optional<Frame> LiveFeed::Next(Cursor& cursor) const
{
    WPX_Guard guard(&m_lock);
    // The cursor counts dropped frames too. With 100 dropped and the latest visible key frame at
    // index 40, next becomes 140, and 141 once that frame is handed out.
    if (!cursor.next || *cursor.next < m_dropped)
    {
        size_t end = m_frames.size();
        while (end > 0 && !(m_frames[end - 1].IsKey() && IsVisible(m_frames[end - 1], cursor.lag)))
            --end;
        if (end == 0)
            return std::nullopt;
        cursor.next = m_dropped + end - 1;
    }

    const size_t position = *cursor.next - m_dropped;
    if (position == m_frames.size() || !IsVisible(m_frames[position], cursor.lag))
        return std::nullopt;
    ++*cursor.next;
    return m_frames[position];
}
} // namespace cameras
