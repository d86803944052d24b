// Timers. Each has a thread, so that a slow procedure delays no other timer.
#include "wpx/Procedure.h"

#include <wpx.h>

#include <climits>
#include <map>
#include <memory>

namespace {
struct Timer
{
    WPX_Event killed;
    WPX_Thread thread;
};

struct Timers
{
    WPX_Mutex lock;
    std::map<int, std::shared_ptr<Timer>> byId GUARDED_BY(lock);
    int lastId GUARDED_BY(lock) = 0;
};
} // namespace

int WPX_SetTimer(WPX_Procedure procedure, void* user, uint32_t milliseconds, int* id, int repeat)
{
    const std::chrono::milliseconds period(milliseconds);
    auto timer = std::make_shared<Timer>();
    auto run = [=, &killed = timer->killed, due = WPX_Clock::now() + period]() mutable {
        while (!killed.Wait(std::chrono::ceil<std::chrono::milliseconds>(due - WPX_Clock::now())))
        {
            due = WPX_Clock::now() + period; // periods that were missed are not made up for
            wpx::RunProcedure(procedure, user);
            if (!repeat)
                break;
        }
    };

    auto& timers = WPX_Immortal<Timers>();
    WPX_Guard guard(&timers.lock);
    do
        timers.lastId = timers.lastId % INT_MAX + 1;
    while (timers.byId.contains(timers.lastId));
    *id = timers.lastId;
    timers.byId[*id] = timer;
    if (timer->thread.Start("Timer", run))
        return 0;
    timers.byId.erase(std::exchange(*id, WPX_NO_TIMER));
    return -1;
}

int WPX_KillTimer(int id)
{
    auto& timers = WPX_Immortal<Timers>();
    WPX_Guard guard(&timers.lock);
    const auto found = timers.byId.find(id);
    if (found == timers.byId.end())
        return -1;

    const std::shared_ptr<Timer> timer = found->second;
    timer->killed.Set();
    if (timer->thread.IsCurrent())
        return -1;
    timers.byId.erase(found);
    guard.Release();
    timer->thread.Join();
    return 0;
}
