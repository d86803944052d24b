// The P2P pre-connection of the stream front, and the side streams of a switch.
#include "stream/StreamTrans.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"
#include "services/DevInfoMgr.h"
#include "stream/StreamDirectConn.h"
#include "stream/StreamPreP2P.h"
#include "stream/StreamViaVtdu.h"
#include "stream/TimedStep.h"

namespace {
constexpr auto kCodeRefusedPause = 2s;

// How the log speaks of the open of one kind of side stream.
struct SideWording
{
    const char* session; // null for a kind whose attempts are not announced
    const char* renewal;
    const char* attempt;
    const char* retrying; // this and the next take the number of the retry
    const char* retried;
    const char* stoppedFailing;
    const char* stoppedStarted;
    const char* failureDetail; // replaces the transport's, when no attempt succeeds
};

constexpr SideWording kPreConnectedWording{
    .retrying = "P2P Stream signaling send failed, retry attempt %d",
    .retried = " P2P Stream Retry attempt %d succeeded, exiting retry loop",
    .stoppedFailing = "Externally closed, stopped stream fetching",
    .stoppedStarted = "Externally closed, stopped stream fetching.",
};

constexpr SideWording kDirectWording{
    .session = "OldP2PSession",
    .renewal = "bReGetCode",
    .attempt = "StartGetObjectForDirectStream",
    .retrying = "Stream signaling send failed, retry attempt %d",
    .retried = "Retry attempt %d succeeded, exiting retry loop",
    .stoppedFailing = "Externally closed, stopped stream retrieval.",
    .stoppedStarted = "Externally closed, stream fetching stopped",
    .failureDetail = "In function CStreamTrans::OpenWithOldP2P, old P2P Stream fetching failed.",
};

constexpr SideWording kProxyWording{
    .session = "ProxySession",
    .renewal = "bReGetToken",
    .attempt = "StartGetObjectForProxyStream",
    .retrying = kDirectWording.retrying,
    .retried = kDirectWording.retried,
    .stoppedFailing = kDirectWording.stoppedFailing,
    .stoppedStarted = kDirectWording.stoppedStarted,
};

void LogAttempt(const SideWording& wording, const std::string& sessionId, int session, StreamMethod method,
                bool renewing)
{
    if (!wording.session)
    {
        LOG_INFO("GetProtocolRtspInstance session:%d streamType:%d", session, static_cast<int>(method));
        return;
    }
    LOG_INFO("GetProtocolRtspInstance SessionId: %s %s: %d, streamType:%d", sessionId.c_str(),
             wording.session, session, static_cast<int>(method));
    LOG_INFO("SessionId: %s, StreamSession: %d, %s:%d, %s", sessionId.c_str(), session, wording.renewal,
             renewing, wording.attempt);
}
} // namespace

struct CStreamTrans::SideRoute
{
    CStreamLink& link;
    const SideWording& wording;
    CCostTimer* timer;
    TransMsgCallback onMessage;
    bool timesPreparation = false;
};

IPreConnInterface& CStreamTrans::GetPreConnInterface() const
{
    return *m_pool;
}

int CStreamTrans::StartP2PConnections(const PreviewParamV17& task, P2PStatusCallback callback)
{
    CloseWithPreConnection();
    StreamRequest request = MakeRequest(task, StreamMethod::PreP2P);
    const std::string serial = request.DeviceParam()->LinkSerial();
    {
        const WPX_Guard guard(&m_lock);
        m_fP2PStatus = std::move(callback);
        m_preConnSerial = serial;
    }
    m_pool->SetTraceId(SessionId());
    m_pool->ClearStageTimes();
    CDevInfoMgr::GetInstance().AddPreConnDevice(
        {task.device.MaxChannel, static_cast<int32_t>(task.device.Channel), serial});

    m_preConnection.BeginOpen({});
    m_bPreConnecting = true;
    const int result = Guarded([&] { return SetupPreConnection(request, /*reGetCode=*/false); });
    m_bPreConnecting = false;
    if (m_preConnection.EndOpen())
        return result == 0 ? 0 : -1;

    // It was stopped meanwhile, perhaps before there was a link to tear down.
    StopP2PConnections(serial, task.device.Channel);
    return Fail(QV_ERROR_STOPPED);
}

int CStreamTrans::SetupPreConnection(StreamRequest& request, bool reGetCode)
{
    if (m_preConnection.OpenSession(msg_cbf_v17, data_cbf_v17) < 0)
        return -1;
    const int result = m_preConnection.Call([&](CStreamBase&, int session) {
        LOG_INFO("GetProtocolRtspInstance session:%d streamType:%d", session,
                 static_cast<int>(StreamMethod::PreP2P));
        return m_pool->SetupPreConnection(session, request, p2p_status_cbf, this, reGetCode);
    });
    if (result != IPreConnInterface::kCodeRefused || reGetCode ||
        m_preConnection.WaitForClose(kCodeRefusedPause))
        return result;

    LOG_INFO("Device returned operation code error, resetting operation code acquisition flag");
    return SetupPreConnection(request, /*reGetCode=*/true);
}

int CStreamTrans::StopP2PConnections(const std::string& serial, int channel)
{
    m_preConnection.Mute();
    m_preConnection.Interrupt([&](int session) { m_pool->StopPreConnection(session); });
    ReleasePreConnStreamObj();

    WPX_Guard guard(&m_lock);
    const std::string listedSerial = std::exchange(m_preConnSerial, {});
    guard.Release();
    CDevInfoMgr& devices = CDevInfoMgr::GetInstance();
    devices.RemovePreConnDevice(serial, channel);
    if (listedSerial != serial)
        devices.RemovePreConnDevice(listedSerial, channel);
    return 0;
}

int CStreamTrans::ReleasePreConnStreamObj()
{
    if (const int session = m_preConnection.Session(); session >= 0)
        LOG_INFO("%s, session:%d, SessionId:%s", "Destroying pre-connection object", session,
                 SessionId().c_str());
    m_preConnection.Close();
    return 0;
}

int CStreamTrans::StartSwitchWithPreConnection(const PreviewParamV17& task, StreamDataCallback callback,
                                               StreamHeader& header, void* user)
{
    const int result = OpenSideStream({m_prePlay, kPreConnectedWording, &m_preConnCostTimer, msg_cbf_switch},
                                      MakeRequest(task, StreamMethod::PreP2P), {callback, user}, header);
    LOG_INFO("SessionId: %s, iPreConnSession:%d, Version:%d, dataCallback:%d, %s", SessionId().c_str(),
             GetPreConnSession(), static_cast<int>(GetViaStreamer()), callback != nullptr,
             "Begin pre-link switching stream retrieval end");
    return result;
}

int CStreamTrans::StartSwitchWithOldP2P(const PreviewParamV17& task, StreamDataCallback callback,
                                        StreamHeader& header, void* user)
{
    return OpenWithDirect(task, StreamMethod::P2P, "Start old P2P switching stream retrieval",
                          {callback, user}, header);
}

int CStreamTrans::StartSwitchWithDirect(const PreviewParamV17& task, StreamDataCallback callback,
                                        StreamHeader& header, void* user)
{
    return OpenWithDirect(task, StreamMethod::Direct, "Start direct connection switching stream retrieval.",
                          {callback, user}, header);
}

int CStreamTrans::OpenWithDirect(const PreviewParamV17& task, StreamMethod method, const char* what,
                                 CStreamLink::Receiver receiver, StreamHeader& header)
{
    LOG_INFO("SessionId: %s, Version:%d, dataCallback:%d, %s", SessionId().c_str(),
             static_cast<int>(GetViaStreamer()), receiver.callback != nullptr, what);
    m_directTransport->ClearStageTimes();
    return OpenSideStream(
        {m_directSide, kDirectWording, m_pCostTimer, msg_cbf_switch, /*timesPreparation=*/true},
        MakeRequest(task, method), receiver, header);
}

int CStreamTrans::StartSwitchWithProxy(const PreviewParamV17& task, StreamDataCallback callback,
                                       StreamHeader& header, void* user)
{
    m_bProxySwitch = true;
    const int result = OpenSideStream({m_proxySide, kProxyWording, &m_proxyCostTimer, /*onMessage=*/nullptr},
                                      MakeRequest(task, StreamMethod::Proxy), {callback, user}, header);
    if (result != 0)
        m_proxyTransport->SetProxyError(GetSDKLastError());
    LOG_INFO("SessionId: %s, iProxySessionIndex:%d, Version:%d, dataCallback:%d, %s", SessionId().c_str(),
             m_proxySide.Session(), static_cast<int>(GetViaStreamer()), callback != nullptr,
             "Begin proxy switching stream retrieval end");
    return result;
}

int CStreamTrans::OpenSideStream(const SideRoute& route, StreamRequest request,
                                 CStreamLink::Receiver receiver, StreamHeader& header)
{
    route.link.BeginOpen(receiver);
    const int result = Guarded([&] { return FetchSideStream(route, request, header); });
    const bool stopped = !route.link.EndOpen() || m_bExternalClose;
    if (result == 0 && !stopped)
        return 0;

    KeepingLastError([&](int error, const std::string&) {
        LOG_INFO("SessionId: %s, %s:%d", SessionId().c_str(), "设置SDKLastError", error);
        route.link.Close();
    });
    return -1;
}

int CStreamTrans::FetchSideStream(const SideRoute& route, StreamRequest& request, StreamHeader& header)
{
    const std::string sessionId = SessionId();
    const SideWording& wording = route.wording;
    CStreamBase& transport = *route.link.Transport();
    transport.SetTraceId(sessionId);
    transport.InitRetryCount();

    int result = AttemptSideStream(route, request);
    for (int retry = 1; result != 0 && !IsStopped(route.link) && transport.TakeRetry(); ++retry)
    {
        LOG_INFO("SessionId: %s, %s", sessionId.c_str(), FormatText(wording.retrying, retry).c_str());
        result = AttemptSideStream(route, request);
        if (result == 0)
            LOG_INFO("SessionId: %s, %s", sessionId.c_str(), FormatText(wording.retried, retry).c_str());
    }
    if (IsStopped(route.link))
    {
        LOG_INFO("%s", result != 0 ? wording.stoppedFailing : wording.stoppedStarted);
        return -1;
    }
    if (result != 0)
    {
        if (wording.failureDetail)
            SetSDKLastErrorMsg(wording.failureDetail);
        return -1;
    }
    return TimedStep(route.timer, kStepWaitHeader,
                     [&] { return WaitGetStreamHeader(route.link, header, /*shortWait=*/false); });
}

// Starts the stream on a new session, and once more when it needs a fresh operation code or token.
int CStreamTrans::AttemptSideStream(const SideRoute& route, StreamRequest& request)
{
    CCostTimer* const prepareTimer = route.timesPreparation ? route.timer : nullptr;
    const auto start = [&](bool renewing, auto getStream) {
        const auto prepare = [&] { return route.link.OpenSession(route.onMessage, data_cbf_switch); };
        if (IsStopped(route.link) || TimedStep(prepareTimer, kStepPrepare, prepare) < 0)
            return -1;
        LogAttempt(route.wording, SessionId(), route.link.Session(), request.DeviceParam()->method, renewing);
        return TimedStep(route.timer, kStepGetStream, [&] { return route.link.Call(getStream); });
    };

    const int result = start(/*renewing=*/false, [&](CStreamBase& transport, int session) {
        return transport.GetStream(session, request, /*retry=*/false);
    });
    if (result == 0)
        return 0;

    const int error = GetSDKLastError();
    const bool codeExpired = route.link.Transport()->DidOperationCodeExpire(error);
    if (!codeExpired && !route.link.Transport()->DidTokenExpire(error))
        return result;
    return start(/*renewing=*/true, [&](CStreamBase& transport, int session) {
        return codeExpired ? transport.ReGetStreamOfCodeExpire(session, request)
                           : transport.ReGetStreamOfTokenExpire(session, request);
    });
}

int CStreamTrans::StopSideStream(CStreamLink& link, const char* what)
{
    const int session = link.Session();
    LOG_INFO("SessionId: %s, Version:%d, %s", SessionId().c_str(), static_cast<int>(GetViaStreamer()), what);
    link.Close();
    return session < 0 ? -1 : 0;
}

void CStreamTrans::StopSwitchWithPreConnection()
{
    LOG_INFO("SessionId: %s, StreamSession: %d, Version:%d, %s", SessionId().c_str(), m_prePlay.Session(),
             static_cast<int>(GetViaStreamer()), "Stop pre-link switching stream retrieval");
    CloseWithPreConnection();
}

void CStreamTrans::CloseWithPreConnection()
{
    if (const int session = m_prePlay.Session(); session >= 0)
        LOG_INFO("%s, session:%d, SessionId:%s", "Destroying pre-play stream object", session,
                 SessionId().c_str());
    else
        LOG_ERROR("m_iPrePlaySession <0 or Pre-Connection have not used, m_iPrePlaySession = %d", session);
    m_prePlay.Close();
}

int CStreamTrans::StopSwitchWithOldP2P()
{
    return StopSideStream(m_directSide, "stop old P2P switching stream retrieval");
}

int CStreamTrans::StopSwitchWithDirect()
{
    return StopSideStream(m_directSide, "stop direct connection switching stream retrieval.");
}

int CStreamTrans::StopSwitchWithProxy()
{
    return StopSideStream(m_proxySide, "stop proxy switching stream retrieval");
}

void CStreamTrans::DestoryProxyStreamObject()
{
    StopSideStream(m_proxySide, "Destroy proxy stream fetching object");
}

bool CStreamTrans::ISProxySwichStream() const
{
    const std::shared_ptr<CStreamBase> transport = GetStreamBase();
    if (!transport)
        return false;
    return m_bProxySwitch ? m_proxyTransport->ShouldProxySwitch() : transport->ShouldProxySwitch();
}
