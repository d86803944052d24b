// The requests and the tasks that stop a play.
#include "play/Vantrel.h"

#include "core/Log.h"
#include "core/TimePrint.h"
#include "units/CorvaUnitMgr.h"

int CVantrel::StopPlay_V17()
{
    LOG_INFO("StopPlay_V17 start, index = %d", m_iPlayID);
    RequestStop();
    LOG_INFO("StopPlay_V17 end, index = %d", m_iPlayID);
    return 0;
}

int CVantrel::StopPlay()
{
    LOG_INFO("Start StopPlay: PlayID:%d, SessionId:%s", m_iPlayID, SessionId().c_str());
    return RequestStop();
}

bool CVantrel::StopOwnPlay()
{
    WPX_Guard guard(&m_RequestLock);
    if (m_bPlayStopping)
        return false;
    RequestStop();
    return true;
}

int CVantrel::RequestStop()
{
    WPX_Guard guard(&m_RequestLock);
    CCorvaUnitMgr::GetInstance().setStopSend();
    InterruptPlay();
    TaskQueue().AddTask(m_iPlayRoad == PlayRoad::V17 ? TaskType::StopPlayV17 : TaskType::StopPlay);
    return 0;
}

void CVantrel::InterruptPlay()
{
    m_bPlayStopping = true;
    LOG_INFO("Set stop status m_bPlayStopping = true");
    m_StopRequested.NotifyAll();
    TaskQueue().ClearTask();
    m_DownloadRanges.Clear();
    m_bDownloadStopping = false;
    m_StreamTrans.setStopGetStream();
    m_SwitchDriver.Cancel();
    ForgetPreviewParam();
}

// At the request, not in its task: by then they may be those of the next play.
void CVantrel::ForgetPreviewParam()
{
    SaveSoundState();
    WPX_Guard guard(&m_StateLock);
    m_PreviewParamV17.reset();
}

void CVantrel::TaskStopPlay_V17()
{
    const CTimePrint timer("stop stream fetching");
    LOG_INFO("Start TaskStopPlay_V17: PlayID:%d, SessionId:%s", m_iPlayID, SessionId().c_str());
    EndPlay();
    m_iBusinessType = BusinessType::Preview;
    NotifyAlways(QV_MSG_PLAY_STOPPED, "Play Stop");
    LOG_INFO("End TaskStopPlay_V17: PlayID:%d, SessionId:%s", m_iPlayID, SessionId().c_str());
}

void CVantrel::TaskStopPlay()
{
    LOG_INFO("Start TaskStopPlay: PlayID:%d, SessionId:%s", m_iPlayID, SessionId().c_str());
    EndPlay();
    NotifyAlways(QV_MSG_PLAY_STOPPED);
    LOG_INFO("End TaskStopPlay: PlayID:%d, SessionId:%s", m_iPlayID, SessionId().c_str());
}

// Afterwards no thread and no callback of the play runs.
void CVantrel::EndPlay()
{
    m_bStopInput.Set();
    m_Reconnect.Stop();
    m_bPlaying = false;
    StopPlaybackControl();

    LOG_INFO("Session: %d, m_StreamTrans.closeGetStream", m_iPlayID);
    CloseStream();
    StopRecord();
    m_Recorder.EndPlay();
    ClosePlayer();
    m_PlayerFeed.ClearBacklog();
    ReleaseDownloadMgr();

    m_RateMeter.Reset();
    m_bPlayCacheIng = false;
    m_bFirstDisplay = false;
    m_iReconnectStarts = false;
    m_iVtduTimeLimit = 0;
    SetPlayState(PlayState::Stopped);
    m_Reconnect.Allow();
    m_bStopInput.Reset();

    WPX_Guard guard(&m_RequestLock);
    m_bPlayStopping = false;
    LOG_INFO("Set stopped state m_bPlayStopping = false");
}
