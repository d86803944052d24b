// The runtime's locks, conditions and events. Include <wpx.h>.
#pragma once

#include <annotations.h>
#include <wpx/clock.h>

#include <algorithm>
#include <cstdint>

// The one file that exports the guard's inline members defines this, to have them emitted.
#ifndef WPX_EMITTED
#define WPX_EMITTED
#endif

// The room that a mutex takes.
struct WPX_MUTEX_T
{
    alignas(8) unsigned char opaque[48];
};
struct WPX_CONDITION_T;
struct WPX_EVENT_T;

constexpr uint32_t WPX_INFINITE = UINT32_MAX;

extern "C" {
// A mutex is re-entrant.
PLATFORM_API int WPX_MutexCreate(WPX_MUTEX_T* mutex);
PLATFORM_API int WPX_MutexDestroy(WPX_MUTEX_T* mutex);
PLATFORM_API int WPX_MutexLock(WPX_MUTEX_T* mutex);
PLATFORM_API int WPX_MutexUnlock(WPX_MUTEX_T* mutex);

PLATFORM_API WPX_CONDITION_T* WPX_ConditionCreate();
PLATFORM_API void WPX_ConditionDestroy(WPX_CONDITION_T* condition);
PLATFORM_API void WPX_ConditionBroadcast(WPX_CONDITION_T* condition);
// -1 once the deadline (in WPX_GetTimeTickMicroseconds) has passed. May return 0 for no reason.
PLATFORM_API int WPX_ConditionWait(WPX_CONDITION_T* condition, WPX_MUTEX_T* mutex, int64_t deadline);

// An event starts cleared. Without manualReset, the wait that it ends clears it.
PLATFORM_API WPX_EVENT_T* WPX_CreateEvent(int manualReset);
PLATFORM_API void WPX_CloseEvent(WPX_EVENT_T* event);
PLATFORM_API void WPX_SetEvent(WPX_EVENT_T* event);
PLATFORM_API void WPX_ResetEvent(WPX_EVENT_T* event);
// 0 when the event is set, -1 on time-out.
PLATFORM_API int WPX_WaitForSingleObject(WPX_EVENT_T* event, uint32_t milliseconds);
}

// A re-entrant lock.
class PLATFORM_API CAPABILITY("mutex") WPX_Mutex
{
public:
    WPX_Mutex() { WPX_MutexCreate(&m_mutex); }
    ~WPX_Mutex() { WPX_MutexDestroy(&m_mutex); }
    WPX_Mutex(const WPX_Mutex&) = delete;
    WPX_Mutex& operator=(const WPX_Mutex& other); // for the export table only

    void Lock() ACQUIRE() { WPX_MutexLock(&m_mutex); }
    void Unlock() RELEASE() { WPX_MutexUnlock(&m_mutex); }

private:
    friend class WPX_Condition;
    WPX_MUTEX_T m_mutex;
};

// Holds a lock until the end of the scope, or until Release.
class PLATFORM_API SCOPED_CAPABILITY WPX_Guard
{
public:
    WPX_EMITTED explicit WPX_Guard(WPX_Mutex* mutex) ACQUIRE(mutex) : m_mutex(mutex) { m_mutex->Lock(); }
    WPX_EMITTED ~WPX_Guard() RELEASE() { Release(); }
    WPX_Guard(const WPX_Guard&) = delete;
    WPX_Guard& operator=(const WPX_Guard& other); // for the export table only

    WPX_EMITTED void Release() RELEASE() NO_THREAD_SAFETY_ANALYSIS
    {
        if (m_mutex)
            m_mutex->Unlock();
        m_mutex = nullptr;
    }

private:
    WPX_Mutex* m_mutex;
};

// Waits for a change of state under a lock, which the waiter holds exactly once.
// A predicate that reads guarded fields is written `[&]() REQUIRES(m_lock) { ... }`.
class WPX_Condition
{
public:
    WPX_Condition() : m_condition(WPX_ConditionCreate()) {}
    ~WPX_Condition() { WPX_ConditionDestroy(m_condition); }
    WPX_Condition(const WPX_Condition&) = delete;
    WPX_Condition& operator=(const WPX_Condition&) = delete;

    // Call it under the lock when a waiter may go on to destroy the condition.
    void NotifyAll() { WPX_ConditionBroadcast(m_condition); }

    // These two may wake for no reason. False once the deadline has passed.
    void Wait(WPX_Mutex& lock) REQUIRES(lock) { WaitUntil(lock, WPX_Clock::time_point::max()); }
    bool WaitUntil(WPX_Mutex& lock, WPX_Clock::time_point deadline) REQUIRES(lock)
    {
        return WPX_ConditionWait(m_condition, &lock.m_mutex, deadline.time_since_epoch().count()) == 0;
    }

    // The timed forms return what the predicate said last.
    template <class Predicate>
    bool WaitUntil(WPX_Mutex& lock, WPX_Clock::time_point deadline, Predicate ready)
        REQUIRES(lock) NO_THREAD_SAFETY_ANALYSIS
    {
        while (!ready())
        {
            if (!WaitUntil(lock, deadline))
                return ready();
        }
        return true;
    }

    template <class Predicate>
    bool WaitFor(WPX_Mutex& lock, WPX_Clock::duration timeout, Predicate ready) REQUIRES(lock)
    {
        return WaitUntil(lock, WPX_Clock::now() + timeout, ready);
    }

    template <class Predicate>
    void Wait(WPX_Mutex& lock, Predicate ready) REQUIRES(lock)
    {
        WaitUntil(lock, WPX_Clock::time_point::max(), ready);
    }

private:
    WPX_CONDITION_T* const m_condition;
};

// A flag that threads can wait for.
class WPX_Event
{
public:
    enum Kind
    {
        AutoReset,  // the wait that it ends clears it
        ManualReset // it stays set until Reset
    };

    explicit WPX_Event(Kind kind = ManualReset) : m_event(WPX_CreateEvent(kind == ManualReset)) {}
    ~WPX_Event() { WPX_CloseEvent(m_event); }
    WPX_Event(const WPX_Event&) = delete;
    WPX_Event& operator=(const WPX_Event&) = delete;

    void Set() { WPX_SetEvent(m_event); }
    void Reset() { WPX_ResetEvent(m_event); }
    void Wait() const { WPX_WaitForSingleObject(m_event, WPX_INFINITE); }

    // False on time-out.
    bool Wait(std::chrono::milliseconds timeout) const
    {
        const auto bounded = std::clamp<int64_t>(timeout.count(), 0, WPX_INFINITE - 1);
        return WPX_WaitForSingleObject(m_event, static_cast<uint32_t>(bounded)) == 0;
    }

    // Counts as a wait, so it clears an AutoReset event.
    bool IsSet() const { return Wait(0ms); }

private:
    WPX_EVENT_T* const m_event;
};
