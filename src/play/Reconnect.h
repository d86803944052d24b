#pragma once

#include <wpx.h>

#include <functional>

// The reconnect thread of a play, and what it learns from the other threads: the data path tells it that
// the stream is lost, the task thread how a start went. The thread is started by the first loss and sleeps
// between losses until the play stops.
class CReconnect
{
public:
    // `round` runs on the thread after each loss: it makes its tries with BeginTry and AwaitOutcome, and
    // calls GiveUp when none succeeds.
    explicit CReconnect(std::function<void()> round) : m_round(std::move(round)) {}
    ~CReconnect() { Stop(); }

    // From a loss until the play runs again, or is given up.
    bool IsActive() const;

    // False when the thread cannot be started. Never waits.
    bool StreamLost();
    void PlayStarted();
    void StartFinished();

    void BeginTry();
    // Whether the play runs again. The wait after a failed start is the pause before the next try.
    bool AwaitOutcome();
    void GiveUp();
    bool IsStopped() const;

    // Ends the thread; losses are ignored until Allow.
    void Stop();
    void Allow();

private:
    void Run();
    bool AwaitLoss();

    const std::function<void()> m_round;
    WPX_Thread m_hReconnectThread; // started under the lock, joined once m_stopped keeps it from starting

    mutable WPX_Mutex m_lock;
    WPX_Condition m_changed;
    bool m_bReconnecting GUARDED_BY(m_lock) = false;
    bool m_lost GUARDED_BY(m_lock) = false; // a loss that no try has answered yet
    bool m_startFinished GUARDED_BY(m_lock) = false;
    bool m_playStarted GUARDED_BY(m_lock) = false;
    bool m_stopped GUARDED_BY(m_lock) = false;
};
