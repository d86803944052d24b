/*
 * Runs a link's thread, which takes queued tasks one at a time and does a stream's own Step only
 * when none is waiting. Other threads talk to it through the task queue, the atomic flags and the
 * wake event. Stop ends the loop, and Leave runs last.
 */
#include "cameras/Link.h"

namespace cameras {
namespace {
constexpr size_t kFilePiece = 1460;
}

Link::Link(Route route, Sink sink) : m_route(route), m_sink(std::move(sink)) {}

Link::~Link() = default;

bool Link::Start()
{
    WPX_Guard guard(&m_threadLock);
    if (m_stopped)
        return false;
    // The thread keeps the link alive, so that the sink may stop and release it.
    m_self = shared_from_this();
    m_started = true;
    // Run is called through the reference taken out of `m_self`, which lasts until Run returns and
    // leaves no cycle behind.
    if (m_thread.Start("camera-link", [this] { std::exchange(m_self, nullptr)->Run(); }))
        return true;
    m_self = nullptr;
    m_stopped = true;
    return false;
}

void Link::Stop()
{
    {
        WPX_Guard guard(&m_tasksLock);
        // Set under the lock so that a Flush between its check and its wait cannot miss it.
        m_stopped = true;
        m_taskDone.NotifyAll();
    }
    m_input.Interrupt();
    Wake();
    // The link's own thread cannot join itself; its loop ends once the sink returns.
    if (m_thread.IsCurrent())
        return;
    WPX_Guard guard(&m_threadLock);
    m_thread.Join();
}

void Link::Run()
{
    while (!m_stopped)
    {
        if (RunTask())
            continue;
        const Millis idle = m_silent ? kUntilWoken : Step();
        if (idle == kUntilWoken)
            m_wake.Wait();
        else if (idle > Millis::zero())
            m_wake.Wait(idle);
    }
    Leave();
}

bool Link::RunTask()
{
    std::function<void()> task;
    {
        WPX_Guard guard(&m_tasksLock);
        if (m_tasks.empty())
            return false;
        // The emptied entry keeps its place, so Flush goes on waiting while the task runs unlocked
        // and may enqueue more.
        task = std::move(m_tasks.front());
    }
    task();
    WPX_Guard guard(&m_tasksLock);
    m_tasks.pop_front();
    m_taskDone.NotifyAll();
    return true;
}

void Link::Enqueue(std::function<void()> task)
{
    WPX_Guard guard(&m_tasksLock);
    if (m_stopped)
        return;
    m_tasks.push_back(std::move(task));
    Wake();
}

void Link::EnqueueEvent(Event event, bool evenIfSilent)
{
    // The event only views its bytes, so the task owns a copy and points the event at it when it
    // runs, after any move of the string.
    Enqueue([this, event, evenIfSilent, data = std::string(event.data.begin(), event.data.end())]() mutable {
        event.data = BytesOf(data);
        if (evenIfSilent)
            m_sink(event);
        else
            Say(event);
    });
}

void Link::Post(const Event& event)
{
    EnqueueEvent(event, /*evenIfSilent=*/false);
}

void Link::Inject(const Event& event)
{
    EnqueueEvent(event, /*evenIfSilent=*/true);
}

void Link::PostFile(std::function<std::string(streamformat::Input&)> make, bool withEnd)
{
    Enqueue([this, make = std::move(make), withEnd] {
        const std::string file = make(m_input);
        if (file.empty())
            return Cut();
        // 3000 bytes go out as 1460, 1460 and 80.
        for (size_t offset = 0; offset < file.size(); offset += kFilePiece)
            Say({Event::Data, BytesOf(std::string_view(file).substr(offset, kFilePiece))});
        if (withEnd)
            Say({Event::End});
    });
}

void Link::Flush()
{
    WPX_Guard guard(&m_tasksLock);
    m_taskDone.Wait(m_tasksLock, [&]() REQUIRES(m_tasksLock) { return m_stopped || m_tasks.empty(); });
}

void Link::Cut()
{
    // Silence comes first so that no ordinary event follows the Cut, which therefore has to be
    // injected. The exchange lets only one through.
    Silence();
    if (!m_cut.exchange(true))
        Inject({Event::Cut});
}

void Link::Say(const Event& event)
{
    if (!m_silent && !m_stopped)
        m_sink(event);
}
} // namespace cameras
