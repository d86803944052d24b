#pragma once

#include "cameras/Description.h"
#include "streamformat/Input.h"

#include <wpx.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace cameras {
using streamformat::Bytes;
using streamformat::Millis;

// What a link tells its client, which puts it into its own terms.
struct Event
{
    enum Kind
    {
        Header,
        Data,
        SeekDone,
        End, // of the range that was asked for
        Cut,
        Stage,  // `type` is the step of the link's set-up
        Packet, // `type` is a data type of the client's
        Message // `type` is a message of the client's, with `error`
    };

    Kind kind;
    Bytes data;
    uint32_t type = 0;
    uint32_t error = 0;
};
using Sink = std::function<void(const Event&)>;

inline Bytes BytesOf(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// One connection to a camera, with the thread that calls its sink. By itself it says only what is posted to
// it; the streams derive from it. Any thread may use it. Once started it lives until it has been stopped.
class PLATFORM_API Link : public std::enable_shared_from_this<Link>
{
public:
    Link(Route route, Sink sink);
    virtual ~Link();

    // False when there is no thread for it, or when it has been stopped already.
    bool Start();
    // No event follows. Waits for one that is being delivered, unless the sink itself is the caller.
    void Stop();

    // Both copy the event's data. A silent link drops the first kind.
    void Post(const Event& event);
    void Inject(const Event& event);
    // Posts what `make` returns as Data, in pieces, and then perhaps End; or Cut when that is empty. It runs
    // on the link's thread, and a stop interrupts the input that it is given.
    void PostFile(std::function<std::string(streamformat::Input&)> make, bool withEnd);
    // Waits until everything that was posted has been delivered.
    void Flush();

    void Silence() { m_silent = true; }
    // Delivers Cut, and nothing of its own after that.
    void Cut();

    Route GetRoute() const { return m_route; }
    bool IsOpen() const { return m_started && !m_stopped; }
    bool IsCut() const { return m_cut; }

    void Wake() { m_wake.Set(); }

protected:
    static constexpr Millis kUntilWoken = Millis::max();

    // A stream's next piece of work, on the link's thread; returns how long there is nothing to do.
    virtual Millis Step() { return kUntilWoken; }
    // The last thing on the link's thread.
    virtual void Leave() {}

    void Say(const Event& event);
    streamformat::Input& SourceInput() { return m_input; }

private:
    void Run();
    void Enqueue(std::function<void()> task);
    void EnqueueEvent(Event event, bool evenIfSilent);
    bool RunTask();

    const Route m_route;
    const Sink m_sink;
    streamformat::Input m_input;
    std::atomic<bool> m_started = false;
    std::atomic<bool> m_stopped = false;
    std::atomic<bool> m_silent = false;
    std::atomic<bool> m_cut = false;
    WPX_Event m_wake{WPX_Event::AutoReset};

    WPX_Mutex m_tasksLock;
    WPX_Condition m_taskDone;
    // A task stays at the front while it runs.
    std::deque<std::function<void()>> m_tasks GUARDED_BY(m_tasksLock);

    // Never taken by the link's own thread.
    WPX_Mutex m_threadLock;
    std::shared_ptr<Link> m_self; // handed to the thread
    WPX_Thread m_thread;
};
} // namespace cameras
