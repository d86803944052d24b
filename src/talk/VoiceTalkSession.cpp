// The life of a talk: its start, its stop and the messages about them.
#include "talk/VoiceTalkSession.h"

#include "core/Json.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/TimePrint.h"
#include "services/OperationCodeMgr.h"
#include "services/StunInfoMgr.h"
#include "talk/TalkFlag.h"
#include "units/CorvaRecords.h"
#include "units/CorvaUnitMgr.h"

namespace {
constexpr int kTalkMode = 1;
constexpr int kThroughTalkServer = 1;
constexpr int kReportedSuccess = 1;
constexpr int kReportedFailure = 2;

std::string BuildTalkStatistics(int result, int error)
{
    Json::Value statistics;
    statistics["ClientNatType"] = CStunInfoMgr::GetInstance().DetectedNatType();
    statistics["Err"] = error;
    statistics["Mode"] = kTalkMode;
    statistics["Ret"] = result >= 0 ? kReportedSuccess : kReportedFailure;
    statistics["TalkType"] = kThroughTalkServer;
    return WriteStyledJson(statistics);
}
} // namespace

CVoiceTalkSession::CVoiceTalkSession(int index) : m_nSessionIndex(index)
{
    Task_StartOrThrow();
    AdmitCallbacks();
}

CVoiceTalkSession::~CVoiceTalkSession()
{
    RefuseCallbacks();
    m_bExternalStop = true;
    TaskQueue().ClearTask();
    Task_Stop();
    Guarded([&] { TaskStopTalk_V17(); });
}

int CVoiceTalkSession::StartTalk_V17(const char* clientId, const char* deviceJson, const char* serverJson)
{
    auto request = std::make_unique<VoiceTalkTaskParam>();
    request->clientId = clientId;
    if (ParserJsonVoiceTalkDeviceInfoV17(deviceJson, request->device) != 0)
    {
        LOG_ERROR("parse device information Failed");
        return Fail(QV_ERROR_JSON_PARSE);
    }
    if (ParserJsonVoiceTalkServerInfoV17(serverJson, request->server) != 0)
    {
        LOG_ERROR("Server Info Parser Failed");
        return -1;
    }

    WPX_Guard guard(&m_StopLock);
    m_bStopped = false;
    m_bExternalStop = false;
    m_begun = true;
    TaskQueue().AddTask(std::move(request), TaskType::StartTalk);
    return 0;
}

void CVoiceTalkSession::StopTalk_V17()
{
    WPX_Guard guard(&m_StopLock);
    if (m_bStopped)
    {
        LOG_INFO(" Voice Talk Session is stop");
        return;
    }
    CCorvaUnitMgr::GetInstance().setStopSend();
    m_bExternalStop = true;
    TaskQueue().ClearTask();
    TaskQueue().AddTask(TaskType::StopTalk);
    m_bStopped = true;
}

void CVoiceTalkSession::Task_Do(OperTask& task)
{
    if (task.m_bTaskType == TaskType::StartTalk)
        TaskStartTalk_V17(task.Payload<VoiceTalkTaskParam>());
    else if (task.m_bTaskType == TaskType::StopTalk)
        TaskStopTalk_V17();
}

void CVoiceTalkSession::TaskStartTalk_V17(VoiceTalkTaskParam& request)
{
    // A second start that was accepted before the first had raised the flag replaces that talk.
    CloseTalk();
    m_strTraceId = request.device.TraceId;
    m_VoiceTrans.SetTraceId(m_strTraceId);
    LOG_INFO("TraceId:%s start talk, session:%d", m_strTraceId.c_str(), m_nSessionIndex);
    if (request.clientId.size() > kLongestTalkText)
    {
        LOG_ERROR("TraceId:%s Param failed", m_strTraceId.c_str());
        return ReportStartFailure(QV_ERROR_TALK_PARAMETER);
    }

    FetchOperationCode(request);
    if (m_bExternalStop)
    {
        LOG_INFO("TraceId:%s External stopped talk", m_strTraceId.c_str());
        return ReportStartFailure(QV_ERROR_STOPPED);
    }

    int audioType = static_cast<int>(request.device.AudioType);
    int result = CreateParamAndReqTalk(request, audioType);
    if (result != 0)
    {
        LOG_ERROR("TraceId:%s CreateParamAndReqTalk faile", m_strTraceId.c_str());
    }
    else
    {
        result = m_audio.OpenAudio(
            {audioType, request.server.Capture, request.server.TalkPlay, &DataFromWaveInEx, this});
        if (result != 0)
            LOG_ERROR("TraceId:%s OpenAudio faile", m_strTraceId.c_str());
    }

    const int error = GetSDKLastError();
    const std::string statistics = BuildTalkStatistics(result, error);
    if (result != 0)
    {
        ReportStartFailure(error, statistics);
        m_VoiceTrans.Close_V17();
        return;
    }
    SetTalking(true);
    SendHostMessage(m_nWinID, QV_MSG_TALK_STARTED, QV_ERROR_NONE, statistics);
}

// A failure is reported, and the start goes on: the talk server does not ask for the code.
void CVoiceTalkSession::FetchOperationCode(VoiceTalkTaskParam& request)
{
    const CTimePrint timer("Voice Talk Get OperationCode");
    request.operationCode = MakeOperationCodeInfo(request.device.Serial);
    if (COperationCodeMgr::GetInstance().getOperationCodeAndKey(request.clientId, request.server.casIP,
                                                                static_cast<uint16_t>(request.server.casPort),
                                                                &request.operationCode) == 0)
        return;
    request.operationCode = MakeOperationCodeInfo(request.device.Serial); // nothing half-written stays
    ReportStartFailure(GetSDKLastError());
    LOG_ERROR("TraceId:%s getOperationCodeAndKey failed", m_strTraceId.c_str());
}

void CVoiceTalkSession::ReportStartFailure(int error, const std::string& statistics) const
{
    SetTalking(false);
    SendHostMessage(m_nWinID, QV_MSG_TALK_FAILED, error, statistics);
}

void CVoiceTalkSession::TaskStopTalk_V17()
{
    CloseTalk();
    SetTalking(false);
    // An id whose start was refused has served no talk, and its message could come once the next has begun.
    if (m_begun)
        SendHostMessage(m_nWinID, QV_MSG_TALK_STOPPED, GetSDKLastError());
}

// In this order: the capture feeds the link, and the link starts the watchdog.
void CVoiceTalkSession::CloseTalk()
{
    m_audio.Close();
    m_VoiceTrans.Close_V17();
    m_watchdog.Stop();
}
