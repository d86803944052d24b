#include "play/Vantrel.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/Text.h"

CVantrel::CVantrel(int playId, CPreConnectionKeeper::DeviceSwitchFunc postDeviceSwitch)
    : m_iPlayID(playId),
      m_PreConnection(playId, m_StreamTrans, std::bind_front(&CVantrel::PreparePunch, this),
                      std::move(postDeviceSwitch))
{
    m_StreamTrans.SetCostTimer(&m_CostTimer);
    m_StreamTrans.SetPlayFailedCallBack(std::bind_front(&CVantrel::PlayFailedCallBack, this));
    m_StreamSwitch.SetDataCallBack(&SwitchDataCallBack, this);
    Task_Start();
    LOG_INFO("Create CVantrel: PlayID:%d", m_iPlayID);
}

CVantrel::~CVantrel()
{
    LOG_INFO("Start Destroy CVantrel: PlayID:%d, SessionId:%s", m_iPlayID, SessionId().c_str());
    {
        WPX_Guard guard(&m_RequestLock);
        InterruptPlay();
    }
    m_HostCallbacks.Detach();

    // Whatever can start something is ended before the play itself.
    m_PreConnection.Quit();
    Task_Stop();
    LocalRecordCoverDisconnect();
    ReleaseRecSearch();

    TaskStopPlay_V17();
    TaskStopDownload();
    LOG_INFO("End Destroy CVantrel: PlayID:%d, SessionId:%s", m_iPlayID, SessionId().c_str());
}

void CVantrel::Task_Do(OperTask& task)
{
    const int code = static_cast<int>(task.m_bTaskType);
    LOG_INFO("Start Task_Do: PlayID:%d, SessionId:%s, TaskType:%d", m_iPlayID, SessionId().c_str(), code);
    Guarded([&] { RunTask(task); });

    if (task.m_bTaskType == TaskType::StartPlayV17)
    {
        LOG_INFO("delete OperTask.m_pObject");
        LOG_INFO("WPX_SetEvent m_OnceReConFinEvent");
    }
    if (task.m_bTaskType == TaskType::StartPlay || task.m_bTaskType == TaskType::StartPlayV17)
        m_Reconnect.StartFinished();
    LOG_INFO("End Task_Do: PlayID:%d, SessionId:%s, TaskType:%d", m_iPlayID, SessionId().c_str(), code);
}

void CVantrel::RunTask(OperTask& task)
{
    switch (task.m_bTaskType)
    {
    case TaskType::StartPlay:
        return TaskStartPlay(task.Payload<UrlPlayTask>());
    case TaskType::StopPlay:
        return TaskStopPlay();
    case TaskType::StartPlayV17:
        return TaskStartPlay_V17(task.Payload<PreviewParamV17>());
    case TaskType::StopPlayV17:
        return TaskStopPlay_V17();
    case TaskType::ContinuePlay:
        return TaskContinuePlayBack();
    case TaskType::RestartPlay:
        return TaskRestartPlay(task.Payload<UrlPlayTask>());
    case TaskType::PlayFile:
        return TaskPlayFile(task.Payload<UrlPlayTask>());
    case TaskType::EndFile:
        return TaskEndFile();
    case TaskType::CloudReplay:
        return TaskCloudReplay(task.Payload<CloudPlayParam>());
    case TaskType::StopRangeDownload:
        return TaskStopDownload();
    case TaskType::DownloadRange:
        return TaskStartDownloadCloudFile();
    default:
        return;
    }
}

int CVantrel::SetSessionId(const char* sessionId)
{
    LOG_INFO("PlayID:%d, SessionId:%s", m_iPlayID, TextOrEmpty(sessionId));
    WPX_Guard guard(&m_StateLock);
    m_strSessionId = TextOrEmpty(sessionId);
    return 0;
}

int CVantrel::GetPlayOperationId(std::string& operationId) const
{
    WPX_Guard guard(&m_StateLock);
    if (m_PreviewParamV17)
    {
        operationId = m_PreviewParamV17->operationId;
        LOG_INFO("Get m_PreviewParamV17 OperationId :%s", operationId.c_str());
        return 0;
    }
    if (m_strPlayOperationId.empty())
        return -1;
    operationId = m_strPlayOperationId;
    return 0;
}

std::string CVantrel::SessionId() const
{
    WPX_Guard guard(&m_StateLock);
    return m_strSessionId;
}

std::string CVantrel::Key() const
{
    WPX_Guard guard(&m_StateLock);
    return m_szKey;
}

std::shared_ptr<const PreviewParamV17> CVantrel::PreviewParam() const
{
    WPX_Guard guard(&m_StateLock);
    return m_PreviewParamV17;
}

void CVantrel::SetPlayState(PlayState state)
{
    m_iPlayState = state;
    m_StreamTrans.SetPlayPaused(state == PlayState::Paused || state == PlayState::SingleFrame);
}

void CVantrel::Notify(int type, std::string_view text) const
{
    SendHostMessage(m_iPlayID, type, GetSDKLastError(), text, /*enable=*/!m_bPlayStopping);
}

void CVantrel::NotifyAlways(int type, std::string_view text) const
{
    SendHostMessage(m_iPlayID, type, GetSDKLastError(), text);
}
