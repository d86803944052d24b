#pragma once

#include <wpx.h>

#include <functional>

// The thread on which a worker polls its formats, once a second. Any other thread may start and stop it.
class CProgressThread
{
public:
    explicit CProgressThread(std::function<void()> cycle) : m_cycle(std::move(cycle)) {}
    ~CProgressThread() { Stop(); }

    // Does nothing when it runs, or was stopped. False when no thread can be had.
    bool Start();
    // For good. Waits for the cycle under way, which should end early once IsStopping.
    void Stop();
    bool IsStopping() const { return m_progressEvent.IsSet(); }

private:
    void DoGetFormatProgressThread();

    const std::function<void()> m_cycle;
    WPX_Event m_progressEvent;
    WPX_Mutex m_lock; // the thread itself never takes it
    WPX_Thread m_progressThread GUARDED_BY(m_lock);
};
