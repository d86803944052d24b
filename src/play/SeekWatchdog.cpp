#include "play/SeekWatchdog.h"

#include "core/Log.h"
#include "core/MessageCallBack.h"

namespace {
constexpr auto kTickPeriod = 5s;
constexpr int kTicksToTimeout = 2;
} // namespace

void CSeekWatchdog::Expect()
{
    {
        WPX_Guard guard(&m_lock);
        m_ticks = 0;
        m_stopStreaming = true;
    }
    if (!m_timer.IsRunning() && !m_timer.Start(kTickPeriod, [this] { Seek_CBF_Timer(); }))
        LOG_ERROR("Create seek timer failed! System error:%d", WPX_GetSystemLastError());
}

void CSeekWatchdog::Stop()
{
    m_timer.Stop();
    Clear();
}

void CSeekWatchdog::Seek_CBF_Timer()
{
    WPX_Guard guard(&m_lock);
    if (m_stopStreaming && ++m_ticks >= kTicksToTimeout && m_stopStreaming.exchange(false))
        SendHostMessage(m_iPlayID, QV_MSG_SEEK_TIMEOUT, QV_ERROR_SEEK_TIMEOUT, "ReceiveSeek TimeOut");
}
