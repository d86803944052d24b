// How a playback ends, on the thread that delivers its stream.
#include "play/Vantrel.h"

#include "core/Json.h"
#include "core/Log.h"
#include "play/RtpEndFlag.h"
#include "units/RendixUnitMgr.h"

namespace {
constexpr uint32_t kPicturesLeftWhenDrained = 30;
constexpr auto kDrainCheckPeriod = 1s;
constexpr int64_t kSecondsMissingAtWholeEnd = 2;
} // namespace

void CVantrel::OnEndMark()
{
    const StreamMethod method = m_StreamTrans.GetViaStreamer();
    const bool knowsItsEnd =
        method == StreamMethod::Relay || method == StreamMethod::Direct || method == StreamMethod::Cloud;
    if (m_iBusinessType != BusinessType::Playback || !knowsItsEnd)
        return NotifyAlways(QV_MSG_PLAYBACK_ENDED);

    if (!m_iPlaybackByTime)
    {
        LOG_INFO(
            "Playback by file has ended, continuing to play next file, checking if playback file queue is available");
        WPX_Guard guard(&m_RequestLock);
        if (!m_bPlayStopping && !m_bContinueQueued.exchange(true))
            TaskQueue().AddTask(TaskType::ContinuePlay);
        return;
    }

    if (!IsPlayerDrained())
        return;
    // A stop takes the range away, so it is read first.
    const auto end = static_cast<int>(GetPlayBackEndTime());
    const auto shown = static_cast<int>(GetOSDTimeT());
    if (!StopOwnPlay())
        return;
    LOG_INFO("Playback by time has ended");
    const int64_t missing = int64_t{end} - shown;
    LOG_INFO("Record End time: %d, Last Play time: %d. differ:%d", end, shown, static_cast<int>(missing));
    if (missing > kSecondsMissingAtWholeEnd)
        return NotifyAlways(QV_MSG_PLAYBACK_ENDED_EARLY);

    Json::Value details;
    details["LastOSDTime"] = end;
    NotifyAlways(QV_MSG_PLAYBACK_ENDED, WriteStyledJson(details));
}

void CVantrel::OnFinalEndMark()
{
    while (!m_bPlayStopping)
    {
        if (IsPlayerDrained())
        {
            if (StopOwnPlay())
                NotifyAlways(QV_MSG_PLAYBACK_ENDED);
            return;
        }
        if (m_bStopInput.Wait(kDrainCheckPeriod))
            return;
    }
}

// A short recording can arrive whole before its player is open, so the backlog counts as unplayed too.
bool CVantrel::IsPlayerDrained()
{
    if (m_PlayerFeed.HasBacklog())
        return false;
    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    const auto port = m_PlayerPort.Borrow();
    const uint32_t bytes = player.GetSourceBufferRemain(port);
    const uint32_t pictures = player.GetGetBufferValue(port);
    LOG_INFO("Decoder buffer remaining size:%u, playback buffer remaining size:%u", bytes, pictures);
    return bytes == 0 && pictures < kPicturesLeftWhenDrained;
}

void CVantrel::CheckRtpEndFlag(std::span<const uint8_t> packet)
{
    if (HasRtpEndFlag(packet))
        NotifyAlways(QV_MSG_PLAYBACK_ENDED);
}

int64_t CVantrel::GetPlayBackEndTime() const
{
    const bool byPreview =
        m_iPlayRoad == PlayRoad::V17 && m_StreamTrans.GetViaStreamer() != StreamMethod::Cloud;
    WPX_Guard guard(&m_StateLock);
    if (byPreview && !m_PreviewParamV17)
        return -1;
    const auto end = ParseTimeText((byPreview ? m_PreviewParamV17->stopTime : m_strStopTime).c_str());
    return end ? ToSeconds(*end) : -1;
}
