// The request and the task that start a play of a current device.
#include "play/Vantrel.h"

#include "core/AuthenticationCallBack.h"
#include "core/Guid.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/Text.h"
#include "services/OperationCodeMgr.h"
#include "units/CorvaRecords.h"

namespace {
bool HasTimeRange(BusinessType type)
{
    return type == BusinessType::Playback || type == BusinessType::Download ||
           type == BusinessType::P2PDownload;
}

BusinessClass ClassOf(BusinessType type)
{
    if (type == BusinessType::Download)
        return BusinessClass::Download;
    return type == BusinessType::P2PDownload ? BusinessClass::P2PDownload : BusinessClass::Playback;
}

// None when the device does not want the host to be asked.
std::optional<int> AuthenticationSubject(const PreviewParamV17& task)
{
    if (task.device.StreamAuthType == kAuthenticateBusinessType)
        return static_cast<int>(task.businessType);
    if (task.device.StreamAuthType == kAuthenticateBusinessClass)
        return static_cast<int>(task.businessClass);
    return std::nullopt;
}
} // namespace

int CVantrel::StartPlay_V17(void* window, const char* clientId, BusinessType businessType,
                            const DevInfoV17& device, const ServerInfoV17& server, const char* startTime,
                            const char* stopTime, uint32_t streamType)
{
    auto task = std::make_unique<PreviewParamV17>();
    task->window = window;
    task->clientId = TextOrEmpty(clientId);
    task->streamType = streamType;
    task->businessType = businessType;
    task->businessClass = ClassOf(businessType);
    task->device = device;
    task->server = server;
    if (HasTimeRange(businessType))
    {
        task->startTime = TextOrEmpty(startTime);
        task->stopTime = TextOrEmpty(stopTime);
    }

    WPX_Guard guard(&m_RequestLock);
    m_hPlayWnd = window;
    QueueStart(std::move(task));
    return 0;
}

void CVantrel::QueueStart(std::unique_ptr<PreviewParamV17> task)
{
    task->operationId = CreateGUID();
    LOG_INFO("PlayID:%d, RcType:%d, Finterval:%d", m_iPlayID, task->device.RcType, task->device.Finterval);
    {
        WPX_Guard guard(&m_StateLock);
        if (!m_PreviewParamV17)
            m_PreviewParamV17 = std::make_shared<PreviewParamV17>(*task);
    }
    Notify(QV_MSG_PLAY_PROGRESS, "Task successfully added to the queue");
    TaskQueue().AddTask(std::move(task), TaskType::StartPlayV17);
}

void CVantrel::BeginStart(PlayRoad road)
{
    WPX_Guard guard(&m_RequestLock);
    m_iPlayRoad = road;
    m_iPlaybackByTime = true;
    m_bContinueQueued = false;
    m_StreamTrans.SetExternalClose(m_bPlayStopping);
}

void CVantrel::TaskStartPlay_V17(PreviewParamV17& task)
{
    const DevInfoV17& device = task.device;
    if (m_Reconnect.IsActive() && !NeedRetryStream())
    {
        Notify(QV_MSG_PLAY_EXCEPTION);
        StopOwnPlay();
    }

    BeginStart(PlayRoad::V17);
    task.sessionId = SessionId();
    m_llPlayStartSec = WPX_TimeNowSeconds();
    m_iVtduTimeLimit = device.VtduTimeLimit;
    if (!m_Reconnect.IsActive())
        m_iReportSeq = 0;
    else if (!PrepareReconnectStart(task))
        return;

    Notify(QV_MSG_PLAY_PROGRESS, "Task execution started");
    ConfigureSwitches(task);
    const std::optional<int> subject = AuthenticationSubject(task);
    if (subject && !Authenticate(device.Serial, device.Channel, *subject))
        return;

    OpenFindings findings;
    if (startGetStream(task, findings))
    {
        SetSDKLastError(QV_ERROR_NONE);
        m_iReconnectStarts = false;
        m_Reconnect.PlayStarted();
        Notify(QV_MSG_PLAY_PROGRESS, "Stream retrieval succeeded, task completed");
        SetPlayStartEvent(task.directKind);

        // The relay tells whether it went through the proxy only once it was asked for its report.
        if (const auto transport = m_StreamTrans.GetStreamBase(); transport && transport->IsViaProxy())
            m_StreamTrans.SetViaStreamer(StreamMethod::Proxy);
        LOG_INFO(
            "==========SessionId: %s, serial:%s, %s, %s:%d (2:Vtdu 6:Direct 7:P2P 10:Pre_P2P 11:Direct_Reverse -1:Unkown)==========\r",
            task.sessionId.c_str(), device.Serial.c_str(), "GetStream Success",
            "GetStreamType:", static_cast<int>(m_StreamTrans.GetViaStreamer()));
        RequestSwitches(task);
    }
    else
    {
        LOG_ERROR(
            "==========SessionId:%s, serial:%s, %s, %s:%d (2-1.7Vtdu 6-1.7Direct 7-1.7P2P 10-Pre_P2P 11-Direct_Reverse -1:Unkown)==========\r",
            task.sessionId.c_str(), device.Serial.c_str(), "GetStream Failed",
            "GetStreamType:", static_cast<int>(m_StreamTrans.GetViaStreamer()));
        Notify(QV_MSG_PLAY_PROGRESS, "Stream retrieval failed, stopping stream");
        ReportStartFailure();
    }

    if (findings.renewOperationCode)
        RenewOperationCode(task);
}

// From its second start on, a reconnect takes the relay. False for a play that cannot.
bool CVantrel::PrepareReconnectStart(PreviewParamV17& task)
{
    if (!m_iReconnectStarts.exchange(true))
        return true;
    if (task.businessType == BusinessType::P2PDownload)
    {
        LOG_INFO("BUSINESS_P2P_DOWNLOAD == pPreviewParam->eBusinessType");
        return false;
    }
    task.streamType = QV_ROUTE_RELAY_ONLY;
    return true;
}

bool CVantrel::Authenticate(const std::string& serial, int channel, int businessType)
{
    if (CAuthenticationCallBack::GetInstance().Authenticate(serial, channel, businessType))
        return true;
    LOG_ERROR("[%s][%d] p2p auth fast failed SessionId:%s", serial.c_str(), channel, SessionId().c_str());
    SendHostMessage(m_iPlayID, QV_MSG_PLAY_EXCEPTION, QV_ERROR_AUTH_FAILED, "auth failed");
    return false;
}

void CVantrel::ReportStartFailure()
{
    const bool reconnecting = m_Reconnect.IsActive();
    if (reconnecting && NeedRetryStream())
        return Notify(QV_MSG_PLAY_RECONNECT_FAILED);
    Notify(QV_MSG_PLAY_EXCEPTION);
    if (reconnecting)
        StopOwnPlay();
}

void CVantrel::RenewOperationCode(const PreviewParamV17& task)
{
    LOG_INFO("During stream fetch, detected need to reacquire operation code");
    OperationCodeInfo code = MakeOperationCodeInfo(DeviceKey(task.device));
    if (COperationCodeMgr::GetInstance().ReGetOperationCode(task.clientId.c_str(), &code) != 0)
        LOG_ERROR("Updated operation code information failed");
    else
        LOG_INFO("operationCode:%s, key:%s", Masked(FieldText(code.operationCode)).c_str(),
                 Masked(FieldText(code.key)).c_str());
}
