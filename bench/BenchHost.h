#pragma once

#include "cameras/Control.h"

#include <vantrel/vantrel.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

// With no display, the pictures for this window are decoded off screen.
inline void* const kOffScreen = reinterpret_cast<void*>(1);

// Ten seconds of 1080p at 25 pictures a second and 4 Mbit/s, without sound; made once for all benchmarks.
std::string FullHdClip();

// A host that costs next to nothing: it keeps no stream, and wakes as soon as an event comes.
class BenchHost
{
public:
    // Awaited like a message type.
    static constexpr int kFirstPicture = -1;

    BenchHost();
    ~BenchHost();

    int NewSession();
    // On the relay: a live preview, or the playback of a range.
    void Play(int session, const cameras::TestCamera& camera, void* window,
              const cameras::Recording& range = {});
    void Stop(int session);

    // Takes one such event, and throws when none comes.
    void Await(int session, int event);
    void Raise(int session, int event);

private:
    std::mutex m_lock;
    std::condition_variable m_raised;
    std::multiset<std::pair<int, int>> m_events;
};
