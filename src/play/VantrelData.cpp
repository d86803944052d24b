// The road of a packet, on the thread that delivers it. For an ordinary packet nothing here allocates or
// logs.
#include "play/Vantrel.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"

namespace {
constexpr CPlayerFeed::Patience kLivePatience = {5, 2ms};
constexpr CPlayerFeed::Patience kPlaybackPatience = {1, 0ms};
constexpr CPlayerFeed::Patience kFlowControlPatience = {1, 0ms, /*keeps=*/true};
constexpr CPlayerFeed::Patience kChangedSpeedPatience = {400, 10ms};
constexpr std::chrono::milliseconds kSeekDropLogPeriod = 5s;

CVantrel& SessionOf(void* user)
{
    return *static_cast<CVantrel*>(user);
}
} // namespace

void CVantrel::RecvDataCallBack(const StreamPacket& packet, void* session)
{
    Guarded([&] { SessionOf(session).OnStreamPacket(packet); });
}

void CVantrel::RecvSwitchDataCallBack(const StreamPacket& packet, void* session)
{
    Guarded([&] { SessionOf(session).OnSidePacket(packet); });
}

void CVantrel::SwitchDataCallBack(int32_t dataType, std::span<const uint8_t> data, void* session)
{
    Guarded([&] { SessionOf(session).StartPreview({.dataType = dataType, .data = data}); });
}

void CVantrel::DownloadDataCallBack(const StreamPacket& packet, void* session)
{
    const bool ended = packet.status == StreamStatus::EndMark || packet.status == StreamStatus::FinalEndMark;
    if (!ended && packet.status != StreamStatus::Data)
        return;

    Guarded([&] {
        if (ended)
            LOG_INFO("DownloadDataCallBack: datetype =%d,RECV_REAL_END_MARK CallBack", packet.dataType);
        SessionOf(session).m_HostCallbacks.OnData(packet.dataType, packet.data.data(), packet.data.size());
        if (ended && !SessionOf(session).m_DownloadEnds.Add())
            SessionOf(session).NotifyAlways(QV_MSG_DOWNLOAD_ENDED);
    });
}

void CVantrel::OnStreamPacket(const StreamPacket& packet)
{
    if (packet.status != StreamStatus::Data)
        return StartPreview(packet);

    const bool fromRelay = packet.way == StreamWay::Relay;
    const StreamMethod method = m_StreamTrans.GetViaStreamer();
    if (fromRelay && (method == StreamMethod::PreP2P || method == StreamMethod::P2P))
    {
        LOG_INFO("VTDU switch completed, P2P streaming method,stream type is VTDU, data discarded");
        return;
    }

    if (packet.dataType == QV_DATA_HEADER)
    {
        m_Recorder.codeStreamHeadConvert(packet.data);
        if (fromRelay)
        {
            LOG_INFO("Before VTDU switch start, saving VTDU header information");
            m_StreamSwitch.UpdateStreamHeader(StreamSwitch::Side::Relay, packet.data);
        }
    }
    if (!fromRelay || m_StreamSwitch.SaveVTDUStream(packet.dataType, packet.data) != 0)
        StartPreview(packet);
}

// The side stream goes through the switch buffer for good: behind the cut-over, that keeps it from overtaking
// what is still queued there.
void CVantrel::OnSidePacket(const StreamPacket& packet)
{
    if (packet.status != StreamStatus::Data)
        return StartPreview(packet);

    const StreamMethod method = m_StreamTrans.GetViaStreamer();
    if (packet.dataType != QV_DATA_HEADER || (method != StreamMethod::Relay && method != StreamMethod::Proxy))
    {
        m_StreamSwitch.SaveP2PStream(packet.dataType, packet.data);
        return;
    }
    LOG_INFO("VTDU switching in progress, saving P2P stream header info");
    m_StreamSwitch.UpdateStreamHeader(StreamSwitch::Side::P2P, packet.data);
    m_Recorder.codeStreamHeadConvert(packet.data);
}

void CVantrel::StartPreview(const StreamPacket& packet)
{
    if (IsDroppedForSeek(packet))
        return;
    if (packet.dataType == QV_DATA_HEADER)
        LOG_INFO(" stream header callbacked upper layer");
    m_HostCallbacks.OnData(packet.dataType, packet.data.data(), packet.data.size());
    if (m_bNoWindow)
        return;

    switch (packet.status)
    {
    case StreamStatus::Data:
        return OnStreamData(packet.data);
    case StreamStatus::Silence:
    case StreamStatus::Failure:
        return OnStreamLost(packet.status);
    case StreamStatus::EndMark:
        return OnEndMark();
    case StreamStatus::FinalEndMark:
        return OnFinalEndMark();
    }
}

// A host that takes the stream gets nothing from the old position once it has asked for a new one. The
// answer ends the wait, and so does the end or the loss of the stream.
bool CVantrel::IsDroppedForSeek(const StreamPacket& packet)
{
    if (packet.dataType == QV_DATA_SEEK_END)
    {
        LOG_INFO("stopStreaming Seek2.0 end");
        m_PlayerFeed.ClearBacklog();
    }
    if (packet.dataType == QV_DATA_SEEK_END || packet.status != StreamStatus::Data)
        m_SeekWatchdog.Clear();
    if (!m_SeekWatchdog.IsPending() || !m_HostCallbacks.HasData())
        return false;

    const uint64_t now = WPX_GetTimeTick64();
    if (std::chrono::milliseconds(now - m_seekDropLogTick) >= kSeekDropLogPeriod)
    {
        m_seekDropLogTick = now;
        LOG_INFO("m_stopStreaming data");
        LOG_INFO("ReceiveSeek TimeOut");
    }
    return true;
}

void CVantrel::OnStreamData(std::span<const uint8_t> data)
{
    m_RateMeter.Add(data.size());
    m_bRecvData = true;
    // A cached playback's port is opened as for a file, and would refuse every packet of the stream.
    if (!m_bPlayStopping && !IsFile(m_iBusinessType))
        m_PlayerFeed.Input(data, FeedPatience());
    m_Recorder.Input(data);
    if (HasFlowControl())
        AwaitBacklogRoom();

    const StreamMethod method = m_StreamTrans.GetViaStreamer();
    if (method == StreamMethod::PsiaV16 && m_iBusinessType == BusinessType::Playback)
        CheckRtpEndFlag(data);
    else if (method == StreamMethod::Relay)
        CheckVtduTimeLimit();
}

CPlayerFeed::Patience CVantrel::FeedPatience() const
{
    if (HasFlowControl())
        return kFlowControlPatience;
    if (m_iPreSpeed != kNormalSpeed)
        return kChangedSpeedPatience;
    return m_iBusinessType == BusinessType::Playback ? kPlaybackPatience : kLivePatience;
}

void CVantrel::OnStreamLost(StreamStatus status)
{
    m_bRecvData = false;
    if (m_iBusinessType != BusinessType::Playback)
        return StartReconnect();

    SetSDKLastError(status == StreamStatus::Silence ? QV_ERROR_RECEIVE : QV_ERROR_HEAD_TIMEOUT);
    LOG_ERROR("Playback data reception timeou,setting error code");
    Notify(QV_MSG_PLAY_EXCEPTION);
}

// The limit counts the time of the pictures, not that of the clock.
void CVantrel::CheckVtduTimeLimit()
{
    const int limit = m_iVtduTimeLimit;
    if (limit < 1)
        return;

    int64_t now = GetOSDTimeT();
    if (now == 0)
        now = m_Recorder.LastFrameTime();
    const int64_t first = m_Recorder.FirstFrameTime(now);
    if (now - first <= limit)
        return;

    StopOwnPlay();
    LOG_INFO("OSD or StreamDataTime：%d, StartFrameTime:%d. VtduTimeLimit: %d", static_cast<int>(now),
             static_cast<int>(first), limit);
    SendHostMessage(m_iPlayID, QV_MSG_RELAY_TIME_LIMIT, limit);
}
