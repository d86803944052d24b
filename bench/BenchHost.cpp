/*
 * Turns the library's callbacks into events that a benchmark can wait for. Messages and first
 * pictures arrive through callbacks that carry the host's address, go into one set under a lock,
 * and are taken out one at a time by the thread that waits. A stop through the host also uses up
 * its stop event, so the same session can be played again.
 */
#include "BenchHost.h"

#include "host/Descriptions.h"
#include "support/Folders.h"
#include "support/Process.h"
#include "support/Waiting.h"

#include <stdexcept>

namespace {
int OnTokens(const char*, int, char* out, void*)
{
    snprintf(out, QV_TOKEN_ANSWER_SIZE, R"({"tokenArray": ["bench-token"]})");
    return 0;
}

// Hands a result of zero or more through, so that a call and its check fit in one expression.
int Checked(int result)
{
    if (result < 0)
        throw std::runtime_error("a call failed with error " + std::to_string(QV_GetLastError()));
    return result;
}
} // namespace

std::string FullHdClip()
{
    std::string path = HomeFolder() / "1080p.mp4";
    // A clip that exists is reused as it is, so new arguments here take effect only once the old
    // file is gone.
    if (!std::filesystem::exists(path))
    {
        // Like a camera's: a key frame every two seconds and no reordering.
        RunProgram({"ffmpeg",
                    "-v",
                    "error",
                    "-f",
                    "lavfi",
                    "-i",
                    "testsrc2=size=1920x1080:rate=25:duration=10",
                    "-c:v",
                    "libx264",
                    "-preset",
                    "veryfast",
                    "-b:v",
                    "4M",
                    "-maxrate",
                    "4M",
                    "-bufsize",
                    "4M",
                    "-g",
                    "50",
                    "-bf",
                    "0",
                    path});
    }
    return path;
}

BenchHost::BenchHost()
{
    Checked(QV_InitLib(nullptr));
    QV_SetFnGetTokenCallBack(&OnTokens, nullptr);
    const auto onMessage = [](int session, int type, int, const char*, void* self) {
        static_cast<BenchHost*>(self)->Raise(session, type);
    };
    QV_SetMessageHandler(onMessage, this);
}

BenchHost::~BenchHost()
{
    // The library goes first, while the handler and the members that it reaches still exist.
    QV_FiniLib();
    QV_SetMessageHandler(nullptr, nullptr);
}

int BenchHost::NewSession()
{
    const int session = Checked(QV_AllocSession());
    const auto onDisplay = [](int shown, const char*, int, int, int, int64_t, int, void* self) {
        static_cast<BenchHost*>(self)->Raise(shown, kFirstPicture);
    };
    QV_SetDisplayCallBack(session, onDisplay, this);
    return session;
}

void BenchHost::Play(int session, const cameras::TestCamera& camera, void* window,
                     const cameras::Recording& range)
{
    Checked(QV_Play_V17(session, window, "bench-client",
                        range.start.empty() ? QV_PLAY_LIVE : QV_PLAY_PLAYBACK, DeviceJson(camera).c_str(),
                        ServerJson().c_str(), range.start.c_str(), range.stop.c_str(), QV_ROUTE_RELAY));
}

void BenchHost::Stop(int session)
{
    Checked(QV_Stop_V17(session));
    // Taking the event here keeps it from satisfying the next stop of the same session.
    Await(session, QV_MSG_PLAY_STOPPED);
}

void BenchHost::Await(int session, int event)
{
    std::unique_lock lock(m_lock);
    // The condition is tested before the wait, so an event raised earlier counts at once.
    if (!m_raised.wait_for(lock, kPatience, [&] { return m_events.contains({session, event}); }))
        throw std::runtime_error("event " + std::to_string(event) + " never came");
    // By iterator, since erasing by value would drop every equal event and not just one.
    m_events.erase(m_events.find({session, event}));
}

void BenchHost::Raise(int session, int event)
{
    const std::lock_guard guard(m_lock);
    m_events.emplace(session, event);
    // Wakes all, as the waiters may want different events.
    m_raised.notify_all();
}
