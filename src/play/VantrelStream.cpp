// Opening and closing the stream of a play, on each of its roads.
#include "play/Vantrel.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/MaskedUrl.h"
#include "play/PlayUrl.h"
#include "services/DevInfoMgr.h"
#include "stream/StreamStrategyMgr.h"

namespace {
constexpr int kP2PVersionWithoutPlayback = 2;

struct UrlMark
{
    std::string_view text;
    BusinessType type;
};

constexpr UrlMark kUrlMarks[] = {
    {"/psia/streaming/channels/", BusinessType::Preview},
    {"kestra://", BusinessType::Preview},
    {"/psia/streaming/tracks/", BusinessType::Playback},
    {"efile://", BusinessType::Playback},
};

// Also settles in the task which address a direct stream uses, and whether the relay stays forced.
StrategyInput SurveyRoutes(PreviewParamV17& task, bool preConnected)
{
    const DevInfoV17& device = task.device;
    const DirectStatus status = CDevInfoMgr::GetInstance().DevSupportDirect(DeviceKey(device));
    const bool direct = status == DirectStatus::Lan || status == DirectStatus::Upnp;
    if (direct)
        task.directKind = status == DirectStatus::Lan ? DirectKind::Lan : DirectKind::Upnp;

    LOG_INFO(
        "SessionId:%s, PlayParams::: PlayType:%d, StreamType:%d(3:Force-VTDU), Direct:%d, PreConn:%d, RDirect:%d, p2pplayback:%d :::",
        task.sessionId.c_str(), static_cast<int>(task.businessType), task.streamType, direct, preConnected, 0,
        device.V3Playback);

    if (task.streamType == QV_ROUTE_RELAY_ONLY && device.FastStream == 1 && direct)
        task.streamType = QV_ROUTE_AUTO;
    if (task.businessType == BusinessType::Playback && device.P2PVer == kP2PVersionWithoutPlayback)
    {
        LOG_INFO(" p2pv2 vtdu is not supported ");
        preConnected = false;
    }
    return {.playType = task.businessType,
            .streamType = task.streamType,
            .direct = direct,
            .preConnection = preConnected,
            .p2pPlayback = device.V3Playback};
}
} // namespace

// A play that was not stopped ends here, and only now do the new one's settings apply: a request may be
// queued while the last stream still delivers.
void CVantrel::PrepareStream(BusinessType type, bool noWindow, const std::string& key)
{
    AbandonStream();
    {
        WPX_Guard guard(&m_StateLock);
        m_szKey = key;
    }
    m_iBusinessType = type;
    m_bNoWindow = noWindow;
    m_iPreSpeed = kNormalSpeed;
    m_PlayerFeed.Hold();
    m_RateMeter.Reset();

    m_StreamTrans.SetViaStreamer(StreamMethod::None);
    m_StreamTrans.SetRecvEndMarkStatus(QV_DATA_STREAM); // a local file has no open that would clear it
    m_StreamTrans.SetBusinessType(type);
    // A port that is opened as for a file takes no stream and so decodes no picture of it: such a play is
    // checked for the stream's data alone, as one without a window is.
    m_StreamTrans.SetNoWindow(noWindow || IsFile(type));
    m_StreamTrans.SetSessionInfo(m_iPlayID, SessionId());
}

// Its thread may be waiting for the player to show the rest, and would then stop whatever plays next.
void CVantrel::AbandonStream()
{
    m_bStopInput.Set();
    StopPlaybackControl();
    if (m_StreamTrans.GetStreamBase() || m_StreamTrans.IsGetStreaming() || m_bPlaying)
        CloseStream();
    m_bStopInput.Reset();
}

void CVantrel::CloseStream()
{
    m_SwitchDriver.Cancel();
    m_StreamTrans.closeGetStream();
    m_SwitchDriver.StopSwitchThreads();
    m_Recorder.EndStream();
    m_bDownloading = false;
}

bool CVantrel::startGetStream(PreviewParamV17& task, OpenFindings& findings)
{
    const DevInfoV17& device = task.device;
    LOG_INFO("Start startGetStream PlayID:%d, SessionId:%s, iPlayType:%d", m_iPlayID, task.sessionId.c_str(),
             static_cast<int>(task.businessType));
    PrepareStream(task.businessType, /*noWindow=*/!task.window, device.PermanentKey);
    m_StreamSwitch.SetStreamType(static_cast<uint16_t>(device.StreamType));
    m_CostTimer.Clear();
    m_CostTimer.BeginStep("time");

    StrategyInput input = SurveyRoutes(task, IsPreConnectionSucceed(DeviceKey(device), device.Channel));
    input.directSwitch = m_iVTDUSwitchDir;
    input.p2pSwitch = m_iVTDUSwitchP2P;
    m_bForceVtdu = task.streamType == QV_ROUTE_RELAY_ONLY;
    m_bFastStream = device.FastStream == 1;

    CStreamStrategyMgr strategy(m_StreamTrans);
    int32_t strategyId = kStrategyNone;
    if (strategy.CreateStrategy(input, strategyId) != 0)
    {
        LOG_ERROR("Create Strategy Failed.");
        SetSDKLastError(QV_ERROR_NO_STRATEGY);
        return false;
    }
    m_iStrategyId = strategyId;
    LOG_INFO("Session: %d,CameraKey:%s_%d,Strategy:%d", m_iPlayID, device.Serial.c_str(), device.Channel,
             strategyId);
    strategy.SetStatusCallBack(std::bind_front(&CVantrel::ChangeStatusCallBack, this));

    m_CostTimer.BeginStep("nettype");
    strategy.PrepareGetStream(task);
    m_CostTimer.EndStep("nettype");
    if (m_StreamTrans.IsExternalClose())
    {
        LOG_INFO("User Stop GetStream.");
        return false;
    }

    StreamHeader header;
    m_CostTimer.BeginStep("o");
    const bool started = strategy.StartGetStream(task, &RecvDataCallBack, header, this) == 0;
    m_CostTimer.EndStep("o");
    m_CostTimer.EndStep("time");
    findings = {.renewOperationCode = strategy.IsCodeError()};
    if (!started)
    {
        LOG_ERROR("StartGetStream failed.");
        return false;
    }
    if (!task.window)
        return true;

    m_CostTimer.BeginStep("openplayer");
    const bool opened = OpenStreamPlayer(header) == 0;
    m_CostTimer.EndStep("openplayer");
    if (!opened)
    {
        LOG_ERROR("OpenPlayer fail");
        return false;
    }
    BeginPlaying();
    return true;
}

void CVantrel::ChangeStatusCallBack(StreamMethod method) const
{
    LOG_INFO("Stream mode switching, %d -> %d", static_cast<int>(m_StreamTrans.GetViaStreamer()),
             static_cast<int>(method));
}

// A cloud replay has a player even without a window.
bool CVantrel::StartGetCloudStream(const CloudPlayParam& param)
{
    PrepareStream(BusinessType::Playback, /*noWindow=*/!param.window, param.permanentKey);
    m_StreamTrans.SetViaStreamer(StreamMethod::Cloud);

    StreamHeader header;
    if (m_StreamTrans.Open_Cloud(param, &RecvDataCallBack, header, this) != 0)
    {
        LOG_ERROR("SessionId:%s Open_Cloud failed", param.traceId.c_str());
        return false;
    }
    m_CostTimer.EndStep("time");

    // The open returns as soon as the header is there, maybe before the data path has seen it.
    m_Recorder.codeStreamHeadConvert(header.bytes);
    if (OpenStreamPlayer(header) != 0)
    {
        LOG_ERROR("SessionId:%s OpenPlayer failed.", param.traceId.c_str());
        return false;
    }
    BeginPlaying();
    return true;
}

bool CVantrel::GetStreamRequest(const UrlStreamParam& request, StreamMethod method)
{
    LOG_INFO("Start GetStreamRequest: PlayID:%d, SessionId:%s, szURL:%s", m_iPlayID, SessionId().c_str(),
             MaskedUrl(request.url).c_str());
    PrepareStream(m_iBusinessType, /*noWindow=*/false, /*key=*/{});
    m_StreamTrans.SetViaStreamer(method);

    StreamHeader header;
    if (m_StreamTrans.Open(request, &RecvDataCallBack, header, this) != 0)
    {
        LOG_ERROR("m_StreamTrans.Open ERROR ");
        return false;
    }

    m_Recorder.codeStreamHeadConvert(header.bytes);
    if (m_iBusinessType != BusinessType::Audio && OpenStreamPlayer(header) != 0)
    {
        CloseStream();
        LOG_ERROR("QV_PLAY_EXCEPTION ERROR");
        return false;
    }
    if (m_StreamTrans.Play(request.startTime.c_str(), request.stopTime.c_str(), /*speed=*/1) != 0)
    {
        CloseStream();
        ClosePlayer();
        LOG_ERROR("m_StreamTrans.Play ERROR");
        return false;
    }
    BeginPlaying();
    m_Reconnect.PlayStarted();
    return true;
}

BusinessType CVantrel::GetBusinessTypeFromUrl(const char* url)
{
    if (!url)
        return BusinessType::Unknown;
    const std::string lower = LowerCasedUrl(url);
    for (const UrlMark& mark : kUrlMarks)
    {
        if (lower.find(mark.text) != std::string::npos)
            return mark.type;
    }
    return BusinessType::Unknown;
}

int CVantrel::OpenStreamPlayer(const StreamHeader& header)
{
    WPX_Guard guard(&m_PlayerLock);
    ClosePlayer(); // first, or a last picture of the old stream would count as the new one's first
    m_bFirstDisplay = false;
    m_byStreamHeader = header;
    return OpenPlayer();
}

void CVantrel::BeginPlaying()
{
    m_bPlaying = true;
    SetPlayState(PlayState::Playing);
    if (m_iBusinessType == BusinessType::Playback)
        StartFlowControl();
}
