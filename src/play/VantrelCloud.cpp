// Replaying a file in cloud storage.
#include "play/Vantrel.h"

#include "core/Guid.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/TimePrint.h"
#include "services/StreamKey.h"

namespace {
constexpr auto kSeekSettleTime = 2s;
constexpr uint32_t kSourceCloud = 2; // in the report
constexpr uint32_t kFirstStart = 0;

bool AsksForAuthentication(const CloudPlayParam& param)
{
    return param.streamAuthType == kAuthenticateBusinessType ||
           param.streamAuthType == kAuthenticateBusinessClass;
}

void LogRequest(const std::string& sessionId, const CloudServerInfo& server, const CloudFileInfo& file)
{
    LOG_INFO("SessionId:%s, %s", sessionId.c_str(), DescribeCloudFile(server, file).c_str());
    LOG_INFO("Session:%s, Ticket:%s, UserName:%s", Masked(file.Session).c_str(), Masked(file.Ticket).c_str(),
             file.UserName.c_str());
    LOG_INFO("Ticket:%s, Serial:%s, Channel:%d", Masked(file.Ticket).c_str(), file.Serial.c_str(),
             file.Channel);
}
} // namespace

int CVantrel::StartCloudReplay(void* window, const char* serverJson, const char* fileJson)
{
    if (!serverJson || !fileJson)
    {
        LOG_ERROR("INFORMATION ponit Error. pCloudSerInfo:%x,pFileInfo:%x", LogId(serverJson),
                  LogId(fileJson));
        return Fail(QV_ERROR_BAD_ARGUMENT);
    }

    CloudServerInfo server;
    CloudFileInfo file;
    if (ParserJsonCloudServerInfo(serverJson, server) != 0)
    {
        LOG_ERROR("Cloud storage playback error server info error");
        return Fail(QV_ERROR_JSON_PARSE);
    }
    if (ParserJsonCloudFileInfo(fileJson, file) != 0)
    {
        LOG_ERROR("Cloud storage playback ParserJsonCloudFileInfo error");
        return Fail(QV_ERROR_JSON_PARSE);
    }
    return StartCloudReplayFromRecords(window, server, file);
}

int CVantrel::StartCloudReplayFromRecords(void* window, const CloudServerInfo& server,
                                          const CloudFileInfo& file)
{
    LogRequest(SessionId(), server, file);
    auto param = std::make_unique<CloudPlayParam>(MakeCloudPlayParam(server, file, CloudRequestKind::Replay));
    param->window = window;

    const KeyResolution key = ResolveCloudKey(*param, file.CloseKeyAuth);
    if (key == KeyResolution::Missing)
    {
        SendHostMessage(m_iPlayID, QV_MSG_PLAY_EXCEPTION, QV_ERROR_NO_DEVICE_KEY);
        return 0;
    }
    if (key == KeyResolution::Resolved)
        NotifyAlways(QV_MSG_KEY_RESOLVED);

    WPX_Guard request(&m_RequestLock);
    {
        WPX_Guard state(&m_StateLock);
        m_strPlayOperationId = CreateGUID();
    }
    TaskQueue().AddTask(std::move(param), TaskType::CloudReplay);
    return 1;
}

void CVantrel::TaskCloudReplay(CloudPlayParam& param)
{
    m_CostTimer.BeginStep("time");
    param.traceId = SessionId();
    m_llPlayStartSec = WPX_TimeNowSeconds();
    if (param.offset.empty())
        return OpenCloudReplay(param);

    if (SeekCloudReplay(param) != 0)
        return Notify(QV_MSG_CLOUD_SEEK_FAILED);
    AwaitCloudSeek();
    Notify(QV_MSG_PLAY_STARTED);
}

void CVantrel::OpenCloudReplay(const CloudPlayParam& param)
{
    if (AsksForAuthentication(param) &&
        !Authenticate(param.serial, param.channel, static_cast<int>(BusinessType::Playback)))
        return;

    const CTimePrint timer("cloud storage stream retrieval time");
    BeginStart(PlayRoad::V17);
    Notify(QV_MSG_PLAY_PROGRESS, "Task execution started");
    m_hPlayWnd = param.window;
    if (!param.endTime.empty())
    {
        WPX_Guard guard(&m_StateLock);
        m_strStopTime = param.endTime;
    }
    if (m_bPlayStopping)
    {
        LOG_INFO("External closed, stop streaming");
        return;
    }

    Notify(QV_MSG_PLAY_PROGRESS, "7_5");
    m_StatisticsMgr.Init(ReportKind::PlayBack);
    m_StatisticsMgr.SetPlayBackId(m_llPlayStartSec);
    m_StatisticsMgr.SetPlayBackSource(kSourceCloud);
    m_StatisticsMgr.Report()->SetType(ReportMethod::Cloud);
    m_StatisticsMgr.SetPlayBackStartType(kFirstStart);
    m_StatisticsMgr.SetPlayBackRange(ConvertTimeFormat(param.beginTime.c_str()),
                                     ConvertTimeFormat(param.endTime.c_str()));
    if (!StartGetCloudStream(param))
    {
        LOG_ERROR("Cloud storage stream retrieval failed, error:%d", GetSDKLastError());
        return Notify(QV_MSG_PLAY_EXCEPTION);
    }

    m_StatisticsMgr.Report()->SetRet(ReportResult::Success);
    m_iReconnectStarts = false;
    LOG_INFO("Cloud storage stream retrieval successful");
    Notify(QV_MSG_PLAY_PROGRESS, "Stream retrieval succeeded, task completed");
    SetPlayStartEvent(DirectKind::Lan);
}

// The new player runs, and at normal speed, so the stream has to as well.
int CVantrel::SeekCloudReplay(const CloudPlayParam& param)
{
    WPX_Guard guard(&m_PlayerLock);
    if (!m_bPlaying || m_StreamTrans.GetViaStreamer() != StreamMethod::Cloud)
        return Fail(QV_ERROR_WRONG_ORDER);
    {
        WPX_Guard state(&m_StateLock);
        m_szKey = param.permanentKey;
    }

    const bool changedSpeed = m_iPreSpeed != kNormalSpeed;
    if (OpenPlayer() != 0)
        return -1;
    if (changedSpeed)
        m_StreamTrans.SetScale(kNormalSpeed, param.offset.c_str(), /*mode=*/0);
    else if (!m_StreamTrans.IsGetStreaming())
        m_StreamTrans.Resume();
    SetPlayState(PlayState::Playing);
    return SeekCloudStream(param.offset);
}

int CVantrel::SeekCloudStream(const std::string& offset)
{
    const int result = m_StreamTrans.StreamSeek(offset.c_str());
    LOG_INFO("Starting seek, iRet:%d, Offset:%s", result, offset.c_str());
    return result;
}

// Cloud storage does not tell when it has got there.
void CVantrel::AwaitCloudSeek()
{
    WPX_Guard guard(&m_RequestLock);
    m_StopRequested.WaitFor(m_RequestLock, kSeekSettleTime,
                            [&] { return m_bPlayStopping || m_bDownloadStopping; });
}
