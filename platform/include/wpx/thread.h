// The runtime's threads, thread-local slots, timers and thread pool. Include <wpx.h>.
#pragma once

#include <annotations.h>
#include <wpx/clock.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

struct WPX_THREAD_T;
struct WPX_POOL_T;

// An exception that leaves such a procedure is swallowed.
using WPX_Procedure = void (*)(void* argument);

// A thread-local slot; 0 is none.
using WPX_TLS_T = uint64_t;

constexpr size_t WPX_DEFAULT_STACK = 0x100000;
constexpr int WPX_NO_TIMER = -1;

extern "C" {
// Null on failure. The name is what a debugger shows.
PLATFORM_API WPX_THREAD_T* WPX_Thread_Create(WPX_Procedure procedure, void* argument, size_t stackSize,
                                             const char* name);
// Waits for the thread to end and frees the handle. A thread that passes its own handle is let go instead.
PLATFORM_API int WPX_Thread_Wait(WPX_THREAD_T* thread);
// The argument that the calling thread was created with; null on a thread that is not the runtime's.
PLATFORM_API void* WPX_Thread_CurrentArgument();

// A new slot reads null on every thread. A slot may be destroyed while other threads still use it.
PLATFORM_API WPX_TLS_T WPX_ThreadTls_Create();
PLATFORM_API int WPX_ThreadTls_Destroy(WPX_TLS_T slot);
PLATFORM_API int WPX_ThreadTls_SetValue(WPX_TLS_T slot, void* value);
PLATFORM_API void* WPX_ThreadTls_GetValue(WPX_TLS_T slot);

// Calls the procedure after the period, on a thread of the timer's own. The id is written before that.
PLATFORM_API int WPX_SetTimer(WPX_Procedure procedure, void* user, uint32_t milliseconds, int* id,
                              int repeat);
// Ends the timer and waits for a call in progress. From within that call it only prevents the next one and
// returns -1: the timer must then be killed again from another thread.
PLATFORM_API int WPX_KillTimer(int id);

// Items run one at a time, in posting order, while the procedure is quick; when it blocks, another thread
// takes over the queue. Destroy runs every item that was posted, and must not be called by the procedure.
PLATFORM_API WPX_POOL_T* WPX_ThreadPoolFlex_Create(uint32_t minThreads, uint32_t maxThreads,
                                                   WPX_Procedure procedure);
PLATFORM_API int WPX_ThreadPoolFlex_Work(WPX_POOL_T* pool, void* item);
PLATFORM_API int WPX_ThreadPoolFlex_Destroy(WPX_POOL_T* pool);
}

// An owned thread. One owner at a time starts and joins it; IsCurrent may be asked by anybody.
class WPX_Thread
{
public:
    WPX_Thread() = default;
    ~WPX_Thread()
    {
        if (m_thread)
            WPX_Thread_Wait(m_thread);
    }
    WPX_Thread(const WPX_Thread&) = delete;
    WPX_Thread& operator=(const WPX_Thread&) = delete;

    // Joins an earlier run first. False when no thread can be had, or when the caller is that earlier run.
    bool Start(const char* name, std::function<void()> body, size_t stackSize = WPX_DEFAULT_STACK)
    {
        if (!Join())
            return false;
        m_body = std::move(body);
        m_thread = WPX_Thread_Create(&Run, this, stackSize, name);
        return m_thread != nullptr;
    }

    // False, without waiting, on the thread itself: it stays to be joined by another.
    bool Join()
    {
        if (IsCurrent())
            return false;
        if (m_thread)
            WPX_Thread_Wait(std::exchange(m_thread, nullptr));
        return true;
    }

    // Started and not yet joined; it may have ended.
    bool IsJoinable() const { return m_thread != nullptr; }
    bool IsCurrent() const { return WPX_Thread_CurrentArgument() == this; }

private:
    static void Run(void* self) { std::exchange(static_cast<WPX_Thread*>(self)->m_body, nullptr)(); }

    std::function<void()> m_body;
    WPX_THREAD_T* m_thread = nullptr;
};

// An owned repeating timer. One owner at a time starts and stops it; the callback itself may stop it too.
class WPX_Timer
{
public:
    WPX_Timer() = default;
    ~WPX_Timer() { Stop(); }
    WPX_Timer(const WPX_Timer&) = delete;
    WPX_Timer& operator=(const WPX_Timer&) = delete;

    // Stops an earlier run first. False when no timer can be had, or when called by the callback.
    bool Start(std::chrono::milliseconds period, std::function<void()> callback)
    {
        Stop();
        if (m_id != WPX_NO_TIMER)
            return false;
        m_callback = std::move(callback);
        m_running = true;
        if (WPX_SetTimer(&Fire, this, static_cast<uint32_t>(period.count()), &m_id, /*repeat=*/1) == 0)
            return true;
        m_running = false;
        return false;
    }

    // Waits for a callback in progress, unless that is the caller.
    void Stop()
    {
        m_running = false;
        if (m_id != WPX_NO_TIMER && WPX_KillTimer(m_id) == 0)
            m_id = WPX_NO_TIMER;
    }

    bool IsRunning() const { return m_running; }

private:
    static void Fire(void* self) { static_cast<WPX_Timer*>(self)->m_callback(); }

    std::function<void()> m_callback;
    std::atomic<bool> m_running = false;
    int m_id = WPX_NO_TIMER;
};
