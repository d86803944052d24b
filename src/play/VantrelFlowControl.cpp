// Keeps the player's buffer between two marks during the playback of a device, which may send much faster
// than it is played, by pausing and restarting the stream.
#include "play/Vantrel.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "units/RendixUnitMgr.h"

namespace {
constexpr auto kPassPeriod = 20ms;
constexpr auto kRoomCheckPeriod = 10ms;
constexpr float kUpperMark = 0.9F; // of the buffer
constexpr float kSteppingUpperMark = 0.8F;
constexpr float kLowerMark = 0.1F;
constexpr int kSteppingSpeed = 3; // half
} // namespace

bool CVantrel::HasFlowControl() const
{
    return m_iBusinessType == BusinessType::Playback && m_StreamTrans.GetViaStreamer() != StreamMethod::Cloud;
}

void CVantrel::StartFlowControl()
{
    if (!HasFlowControl())
    {
        LOG_INFO("Cloud storage replay, playback control is not started");
        return;
    }
    if (!m_hPlayBackCtrlThread.Start(kPassPeriod, [this] { PlayBackCtrl(); }))
    {
        LOG_ERROR("SessionId:%s Create playback contrl thread failed!", SessionId().c_str());
        SetSDKLastError(QV_ERROR_NO_RESOURCE);
    }
}

// A paused play is watched too, since a seek starts its stream again.
void CVantrel::PlayBackCtrl()
{
    WPX_Guard guard(&m_PlayerLock);
    if (!m_PlayerPort.IsOpen())
        return;
    const bool overflowed = !m_PlayerFeed.Flush();
    const int remain =
        static_cast<int>(CRendixUnitMgr::GetInstance().GetSourceBufferRemain(m_PlayerPort.Borrow()));
    const PlayState state = m_iPlayState;
    const bool stepping = state == PlayState::SingleFrame;
    const float upper = static_cast<float>(kPlayBufSize) * (stepping ? kSteppingUpperMark : kUpperMark);
    const float lower = static_cast<float>(kPlayBufSize) * kLowerMark;
    const auto fill = static_cast<float>(remain);

    if (m_StreamTrans.IsGetStreaming())
    {
        if (!overflowed && (m_bSuspendedOnce ? fill <= upper : fill < upper))
            return;
        m_StreamTrans.Pause();
        LOG_INFO("PlayBackCtrl suspend getting stream! PlayBufferRemain(%d) %s %f", remain,
                 m_bSuspendedOnce ? ">" : ">=", upper);
        m_bSuspendedOnce = true;
    }
    else if (state != PlayState::Paused && !overflowed && fill < lower && m_bRecvData.exchange(false))
    {
        if (SetStreamSpeed(stepping ? kSteppingSpeed : GetScale()) == 0)
            m_bStreamSlowed = stepping;
        LOG_INFO("PlayBackCtrl continue getting stream! PlayBufferRemain(%d) < %f", remain, lower);
    }
}

// The last resort, on the delivering thread: the relay cannot be paused, and any source may outrun a pass.
// Until the flow control runs nothing is sure to make room, so the stream is only slowed down.
void CVantrel::AwaitBacklogRoom()
{
    while (m_PlayerFeed.IsBacklogFull() && !m_bPlayStopping)
    {
        if (m_bStopInput.Wait(kRoomCheckPeriod) || !m_hPlayBackCtrlThread.IsRunning())
            return;
    }
}
