// The clocks, and the waits that a jump of the clock has to end.
#include "wpx/Control.h"

#include <wpx.h>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_set>

// A futex rather than a condition variable, so that a jump can wake a waiter without knowing its mutex: the
// waiter reads the sequence before the clock, and sleeps only while the sequence is unchanged.
struct WPX_CONDITION_T
{
    std::atomic<uint32_t> sequence = 0;
    std::atomic<uint32_t> waiters = 0;
};

namespace {
constexpr int64_t kMicrosecondsPerMillisecond = 1000;
constexpr int64_t kNanosecondsPerMicrosecond = 1000;

std::atomic<int64_t> g_jumpedMicroseconds = 0;
WPX_CONDITION_T g_sleepers;

struct Conditions
{
    std::mutex lock;
    std::unordered_set<WPX_CONDITION_T*> all;
};

int64_t ReadClock(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * std::micro::den + now.tv_nsec / kNanosecondsPerMicrosecond + g_jumpedMicroseconds;
}

// False, without a wait, once the deadline has passed. The mutex may be null.
bool WaitOnce(WPX_CONDITION_T& condition, WPX_MUTEX_T* mutex, int64_t deadline)
{
    const uint32_t sequence = condition.sequence;
    const int64_t remaining = deadline - WPX_GetTimeTickMicroseconds();
    if (remaining <= 0)
        return false;

    const timespec timeout{remaining / std::micro::den,
                           remaining % std::micro::den * kNanosecondsPerMicrosecond};
    ++condition.waiters;
    if (mutex)
        WPX_MutexUnlock(mutex);
    syscall(SYS_futex, &condition.sequence, FUTEX_WAIT_PRIVATE, sequence, &timeout);
    --condition.waiters;
    if (mutex)
        WPX_MutexLock(mutex);
    return true;
}
} // namespace

int64_t WPX_GetTimeTickMicroseconds()
{
    return ReadClock(CLOCK_MONOTONIC);
}

uint64_t WPX_GetTimeTick64()
{
    return WPX_GetTimeTickMicroseconds() / kMicrosecondsPerMillisecond;
}

uint32_t WPX_GetTimeTick()
{
    return static_cast<uint32_t>(WPX_GetTimeTick64());
}

int64_t WPX_TimeNow()
{
    return ReadClock(CLOCK_REALTIME);
}

void WPX_Sleep(uint32_t milliseconds)
{
    const int64_t deadline = WPX_GetTimeTickMicroseconds() + milliseconds * kMicrosecondsPerMillisecond;
    while (WaitOnce(g_sleepers, nullptr, deadline))
        continue;
}

WPX_CONDITION_T* WPX_ConditionCreate()
{
    auto condition = std::make_unique<WPX_CONDITION_T>();
    auto& conditions = WPX_Immortal<Conditions>();
    const std::lock_guard guard(conditions.lock);
    conditions.all.insert(condition.get());
    return condition.release();
}

void WPX_ConditionDestroy(WPX_CONDITION_T* condition)
{
    auto& conditions = WPX_Immortal<Conditions>();
    const std::lock_guard guard(conditions.lock);
    conditions.all.erase(condition);
    delete condition;
}

void WPX_ConditionBroadcast(WPX_CONDITION_T* condition)
{
    ++condition->sequence;
    if (condition->waiters > 0)
        syscall(SYS_futex, &condition->sequence, FUTEX_WAKE_PRIVATE, INT_MAX);
}

int WPX_ConditionWait(WPX_CONDITION_T* condition, WPX_MUTEX_T* mutex, int64_t deadline)
{
    return WaitOnce(*condition, mutex, deadline) ? 0 : -1;
}

void wpx::JumpClock(std::chrono::milliseconds duration)
{
    g_jumpedMicroseconds += std::chrono::microseconds(duration).count();
    WPX_ConditionBroadcast(&g_sleepers);

    auto& conditions = WPX_Immortal<Conditions>();
    const std::lock_guard guard(conditions.lock);
    for (WPX_CONDITION_T* condition : conditions.all)
        WPX_ConditionBroadcast(condition);
}
