/*
 * Plays recorded segments from the camera's clip and obeys pause, speed and seek meanwhile.
 * Controlling threads leave their wishes in two atomics and in m_move, and Step picks them up on
 * the link's thread. The first segments travel as a move as well, so starting and seeking share
 * one path. Control calls ask Camera::Admit first and change nothing when it returns an error.
 */
#include "cameras/PlaybackLink.h"

#include "cameras/Camera.h"
#include "cameras/Time.h"

#include <cmath>

namespace cameras {
namespace {
constexpr int kHighestSpeedCode = 16;
}

// The segments must not be empty, because the last one gives the range's end. m_rangeEnd reads
// m_move, so it has to stay declared after it.
PlaybackLink::PlaybackLink(Route route, Sink sink, std::shared_ptr<Camera> camera, StreamFaults faults,
                           std::vector<Segment> segments, double pace)
    : StreamLink(route, std::move(sink), camera->Describe(), faults), m_camera(std::move(camera)),
      m_pace(pace), m_move(Move{std::move(segments)}), m_rangeEnd(m_move->segments.back().end)
{}

Verdict PlaybackLink::SetPaused(Call call, bool paused)
{
    if (const int error = m_camera->Admit(call))
        return {error};
    m_paused = paused;
    // Step sleeps until woken during a pause, so a resume without this would go unnoticed.
    Wake();
    return {};
}

Verdict PlaybackLink::Pause()
{
    return SetPaused(Call::Pause, true);
}

Verdict PlaybackLink::Resume()
{
    return SetPaused(Call::Resume, false);
}

Verdict PlaybackLink::SetSpeed(int code, const std::string& osdTime, int mode)
{
    if (const int error =
            m_camera->Admit(Call::Speed, {{"speed", code}, {"osdTime", osdTime}, {"mode", mode}}))
        return {error};
    if (code < 0 || code > kHighestSpeedCode)
        return {.refusal = Refusal::BadRequest};
    // The division drops the remainder: code 4 gives 2^2 = 4, code 5 gives 2^-2 = 0.25, and code 1
    // gives 2^0 = 1.
    m_speed = std::ldexp(1, code % 2 == 0 ? code / 2 : -code / 2);
    return {};
}

Verdict PlaybackLink::Seek(const std::string& begin, const std::string& end, const std::string& id)
{
    if (const int error = m_camera->Admit(Call::Seek, {{"begin", begin}, {"end", end}, {"seekId", id}}))
        return {error};

    // Held to the end, so that two seeks at once cannot mix one's range end with the other's
    // segments.
    WPX_Guard guard(&m_moveLock);
    const auto from = ParseTime(begin);
    const auto to = end.empty() ? m_rangeEnd : ParseTime(end);
    if (!from || !to)
        return {.refusal = Refusal::BadRequest};
    auto segments = m_camera->Recorded(*from, *to);
    if (segments.empty())
        return {.refusal = Refusal::NoRecording};
    // Answers with success but leaves the position, the range and a pause as they are. Seeks that
    // were refused above do not get this far.
    if (m_camera->Arranged().TakeIgnoredSeek())
        return {};

    // Replaces a move that the thread has not taken yet; the id of that one is then not announced.
    m_move = Move{std::move(segments), id};
    m_rangeEnd = *to;
    m_paused = false;
    Wake();
    return {};
}

void PlaybackLink::TakeMove()
{
    WPX_Guard guard(&m_moveLock);
    // Only the hand-over needs the lock. The rest touches the thread's own fields, and Say runs
    // with the lock released.
    auto move = std::exchange(m_move, std::nullopt);
    guard.Release();
    if (!move)
        return;

    m_segments = std::move(move->segments);
    EnterSegment(0);
    m_pacer.Restart();
    if (!move->id.empty())
        Say({Event::SeekDone, BytesOf(move->id)});
}

void PlaybackLink::EnterSegment(size_t segment)
{
    m_segment = segment;
    if (segment == m_segments.size())
        return Say({Event::End});
    const Segment& entered = m_segments[segment];
    // Playback may begin before the segment does: for a begin 5 s after the origin and a key frame
    // at 4 s, it starts at 4 s. Setting m_pacedUpTo to that frame's time makes it due without a
    // wait.
    m_index = m_clip->KeyIndexAt(entered.begin - entered.origin);
    m_pacedUpTo = m_clip->At(m_index, entered.origin).time;
}

Millis PlaybackLink::Step()
{
    if (!m_clip)
    {
        m_clip = m_camera->Source().Clip(SourceInput());
        if (m_clip)
            SendHeader(m_clip->Audio());
        else
            Cut();
        return Millis::zero();
    }

    TakeMove();
    if (m_paused || m_segment == m_segments.size())
        return kUntilWoken;

    const Segment& segment = m_segments[m_segment];
    const streamformat::Frame frame = m_clip->At(m_index, segment.origin);
    if (m_pace > 0 && frame.IsVideo())
    {
        // The exchange charges each gap once, although Step comes back to the same frame after
        // waiting. Pictures 40 ms apart at pace 1 and speed 2 add 20 ms; the repeated call adds 0.
        const auto interval = (frame.time - std::exchange(m_pacedUpTo, frame.time)) / (m_pace * m_speed);
        m_pacer.Advance(std::chrono::duration_cast<WPX_Clock::duration>(interval));
        if (const Millis remaining = m_pacer.Remaining(); remaining > Millis::zero())
            return remaining;
    }

    // Checked after the pacing, so the segment ends when this picture would have been due. A frame
    // exactly at the end is left out.
    if (frame.time >= segment.end)
    {
        EnterSegment(m_segment + 1);
    }
    else
    {
        ++m_index;
        Send(frame);
    }
    return Millis::zero();
}
} // namespace cameras
