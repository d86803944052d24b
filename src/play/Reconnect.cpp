#include "play/Reconnect.h"

namespace {
constexpr auto kStartTimeout = 40s;
constexpr auto kPlayerTimeout = 10s;
} // namespace

bool CReconnect::IsActive() const
{
    WPX_Guard guard(&m_lock);
    return m_bReconnecting;
}

bool CReconnect::StreamLost()
{
    WPX_Guard guard(&m_lock);
    if (m_stopped)
        return true;
    if (!m_hReconnectThread.IsJoinable() && !m_hReconnectThread.Start("reconnect", [this] { Run(); }))
        return false;
    m_bReconnecting = m_lost = true;
    m_changed.NotifyAll();
    return true;
}

void CReconnect::PlayStarted()
{
    WPX_Guard guard(&m_lock);
    m_playStarted = true;
    m_bReconnecting = m_lost; // the new stream may have broken off already
    m_changed.NotifyAll();
}

void CReconnect::StartFinished()
{
    WPX_Guard guard(&m_lock);
    m_startFinished = true;
    m_changed.NotifyAll();
}

void CReconnect::BeginTry()
{
    WPX_Guard guard(&m_lock);
    m_lost = m_startFinished = m_playStarted = false;
}

bool CReconnect::AwaitOutcome()
{
    WPX_Guard guard(&m_lock);
    m_changed.WaitFor(m_lock, kStartTimeout, [&]() REQUIRES(m_lock) { return m_startFinished || m_stopped; });
    m_changed.WaitFor(m_lock, kPlayerTimeout, [&]() REQUIRES(m_lock) { return m_playStarted || m_stopped; });
    return m_playStarted;
}

void CReconnect::GiveUp()
{
    WPX_Guard guard(&m_lock);
    m_bReconnecting = m_lost = false;
}

bool CReconnect::IsStopped() const
{
    WPX_Guard guard(&m_lock);
    return m_stopped;
}

void CReconnect::Stop()
{
    {
        WPX_Guard guard(&m_lock);
        m_stopped = true;
        m_changed.NotifyAll();
    }
    m_hReconnectThread.Join();
    GiveUp();
}

void CReconnect::Allow()
{
    WPX_Guard guard(&m_lock);
    m_stopped = false;
}

void CReconnect::Run()
{
    while (AwaitLoss())
        m_round();
}

bool CReconnect::AwaitLoss()
{
    WPX_Guard guard(&m_lock);
    m_changed.Wait(m_lock, [&]() REQUIRES(m_lock) { return m_lost || m_stopped; });
    return !m_stopped;
}
