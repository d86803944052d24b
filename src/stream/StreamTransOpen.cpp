// The three opens of the main stream, their retries, and the waits for the header and the first data.
#include "stream/StreamTrans.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/TimePrint.h"
#include "services/DevInfoMgr.h"
#include "services/VtmAddrMgr.h"
#include "stream/ErrorList.h"
#include "stream/StreamCloud.h"
#include "stream/StreamDirectConn.h"
#include "stream/StreamPreP2P.h"
#include "stream/StreamViaVtdu.h"
#include "stream/TimedStep.h"

#include <algorithm>

namespace {
constexpr std::chrono::milliseconds kHeaderTimeout = 8s;
constexpr std::chrono::milliseconds kPreP2PHeaderTimeout = 6s;
constexpr std::chrono::milliseconds kShortHeaderTimeout = 4s;
constexpr std::chrono::milliseconds kFirstDataTimeout = 16s;

std::shared_ptr<CStreamBase> CreateStreamObject(StreamMethod method)
{
    switch (method)
    {
    case StreamMethod::Relay:
    case StreamMethod::Demo:
    case StreamMethod::Proxy:
        return std::make_shared<CStreamViaVtdu>();
    case StreamMethod::Direct:
    case StreamMethod::P2P:
    case StreamMethod::ReverseDirect:
        return std::make_shared<CStreamDirectConn>();
    case StreamMethod::Cloud:
        return std::make_shared<CStreamCloud>();
    case StreamMethod::PreP2P:
        return std::make_shared<CStreamPreP2P>();
    default:
        return nullptr;
    }
}

std::chrono::milliseconds HeaderTimeout(StreamMethod method, bool shortWait)
{
    if (method == StreamMethod::PreP2P)
        return shortWait ? kShortHeaderTimeout : kPreP2PHeaderTimeout;
    return method == StreamMethod::Direct ? kShortHeaderTimeout : kHeaderTimeout;
}

bool IsWorthAnotherRelayAddress(int error)
{
    return !IsOneOf(error, {QV_ERROR_RELAY_5402, QV_ERROR_RELAY_5404, QV_ERROR_RELAY_5416,
                            QV_ERROR_RELAY_5507, QV_ERROR_RELAY_5546, QV_ERROR_RELAY_5547});
}

// False when the host has no other addresses to offer.
bool RenewRelayAddresses(StreamOpenParam& param)
{
    LOG_INFO("get new vtmAddr from Platform start ");
    std::vector<VtmAddr> addresses;
    if (!CVtmAddrMgr::GetInstance().SynGetVtmAddr(param.device.Serial, param.device.Channel, addresses))
    {
        LOG_ERROR("GetVtmAddr failed");
        return false;
    }
    if (addresses == param.server.vtmBackups)
    {
        LOG_INFO("The new address is the same as the old address");
        return false;
    }
    param.server.vtmBackups = std::move(addresses);
    return true;
}
} // namespace

int CStreamTrans::Open_V17(const PreviewParamV17& task, StreamDataCallback callback, StreamHeader& header,
                           void* user)
{
    const StreamMethod method = m_nStreamerVersion;
    LOG_INFO("SessionId: %s, Streaming method:%d, dataCallback:%d,CameraKey:%s_%d, %s", SessionId().c_str(),
             static_cast<int>(method), callback != nullptr, task.device.Serial.c_str(), task.device.Channel,
             "start stream");
    StreamRequest request = MakeRequest(task, method);
    const CTimePrint cost("device get Stream Time consumed");
    if (!BeginOpen({callback, user}))
    {
        LOG_ERROR("SessionId: %s, CreateStreamObject error", SessionId().c_str());
        return -1;
    }
    return FinishOpen(Guarded([&] { return FetchDeviceStream(request, header); }), task.directKind);
}

int CStreamTrans::Open_Cloud(const CloudPlayParam& param, StreamDataCallback callback, StreamHeader& header,
                             void* user)
{
    SetViaStreamer(StreamMethod::Cloud);
    StreamRequest request{param};
    const CTimePrint cost("cloud storage stream retrieval cost time");
    BeginOpen({callback, user});
    const int result = Guarded([&] { return FetchCloudStream(request, header); });
    // Without a session nothing was tried that could be reported.
    return FinishOpen(result, m_main.Session() >= 0 ? std::optional(DirectKind::Lan) : std::nullopt);
}

int CStreamTrans::Open(const UrlStreamParam& param, StreamDataCallback callback, StreamHeader& header,
                       void* user)
{
    StreamRequest request{param};
    if (!BeginOpen({callback, user}))
        return -1;
    return FinishOpen(Guarded([&] { return FetchUrlStream(request, header); }), std::nullopt);
}

StreamRequest CStreamTrans::MakeRequest(const PreviewParamV17& task, StreamMethod method) const
{
    StreamOpenParam param(task, method);
    const WPX_Guard guard(&m_lock);
    param.switchCause = m_switchCause;
    param.routeStatus = m_routeStatus;
    return {std::move(param), task.sessionId};
}

bool CStreamTrans::BeginOpen(CStreamLink::Receiver receiver)
{
    CloseStreams();
    std::shared_ptr<CStreamBase> transport = CreateStreamObject(m_nStreamerVersion);
    if (!transport)
        return false;

    m_bRecvEndMark = false;
    m_watchdog.SetQuiet(CStreamWatchdog::Quiet::Ended, false);
    SetPlayPaused(false);
    m_main.BeginOpen(receiver, std::move(transport));
    return true;
}

// The play-failed callback hears of a failure when `reportAs` is given.
int CStreamTrans::FinishOpen(int result, const std::optional<DirectKind>& reportAs)
{
    // Before the open ends, so that a close on another thread either undoes this or is noticed below.
    if (result == 0)
    {
        SetGetStreaming(true);
        StartCheckThread(m_main.GetReceiver());
    }
    const bool stopped = !m_main.EndOpen() || m_bExternalClose;
    if (result == 0 && !stopped)
        return 0;

    KeepingLastError([&](int error, const std::string& text) {
        WPX_Guard guard(&m_lock);
        const PlayFailedCallback onFailure = m_fPlayFailed;
        guard.Release();

        if (stopped)
            LOG_INFO("External closed, stop streaming");
        else if (reportAs && onFailure)
            Guarded([&] { onFailure(*reportAs, error, text); });
        LOG_INFO("SessionId: %s, %s:%d", SessionId().c_str(), "set SDKLastError", error);
        closeGetStream();
    });
    return -1;
}

int CStreamTrans::PrepareStreamObject()
{
    const int session =
        TimedStep(m_pCostTimer, kStepPrepare, [&] { return m_main.OpenSession(msg_cbf_v17, data_cbf_v17); });
    if (session < 0)
    {
        LOG_ERROR("TraceId:%s PrepareStreamObject error", m_main.Transport()->GetTraceId().c_str());
        return -1;
    }
    LOG_INFO("SessionId:%s GetProtocolRtspInstance session:%d streamType:%d", SessionId().c_str(), session,
             static_cast<int>(GetViaStreamer()));
    return 0;
}

// One attempt, on a new session: at the request's relay address, or at that entry of its list of them.
int CStreamTrans::StartGetObjectForStream(StreamRequest& request, std::optional<size_t> relayAddress)
{
    if (IsStopped(m_main) || PrepareStreamObject() != 0)
        return -1;
    LOG_INFO("StartGetObjectForStream SessionId: %s, StreamSession: %d, bReGetCode:%d, "
             "bRetToken:%d,bVTDURertyVtm:%d,bSwitchVtm:%d",
             SessionId().c_str(), m_main.Session(), 0, 0, 0, relayAddress.has_value());
    return TimedStep(m_pCostTimer, kStepGetStream, [&] {
        return m_main.Call([&](CStreamBase& transport, int session) {
            return relayAddress ? transport.switchVTMaddress(session, request, *relayAddress)
                                : transport.GetStream(session, request, /*retry=*/false);
        });
    });
}

int CStreamTrans::FetchDeviceStream(StreamRequest& request, StreamHeader& header)
{
    const StreamOpenParam& param = *request.DeviceParam();
    const std::string sessionId = SessionId();
    const bool relay = param.method == StreamMethod::Relay;

    CStreamBase& transport = *m_main.Transport();
    if (relay && !param.server.vtmBackups.empty())
        transport.SetRetryCount(param.server.vtmBackups.size());
    else
        transport.InitRetryCount();
    transport.SetTraceId(sessionId);

    LOG_INFO("SessionId: %s Start Get Stream ", sessionId.c_str());
    int result = StartGetObjectForStream(request);
    if (result != 0)
    {
        LOG_ERROR("SessionId: %s The first get stream failed", sessionId.c_str());
        if (relay)
        {
            LOG_INFO("SessionId: %s vtdu Retry get Stream start", sessionId.c_str());
            result = vtduRetryStreamRetrieva(request);
        }
    }
    if (result != 0 && !IsStopped(m_main) && transport.TakeRetry())
        result = RetryOnce(request);
    if (IsStopped(m_main))
        return -1;

    if (result != 0)
    {
        if (param.method == StreamMethod::Direct && GetSDKLastError() == QV_ERROR_CAS_DIRECT_FAILED)
            CDevInfoMgr::GetInstance().SetDirectFailed(DeviceKey(param.device), param.directKind);
        return -1;
    }
    const bool shortWait = param.device.P2PVer == kP2PVersion3;
    result = TimedStep(m_pCostTimer, kStepWaitHeader,
                       [&] { return WaitGetStreamHeader(m_main, header, shortWait); });
    return result == 0 ? WaitGetStreamData() : -1;
}

int CStreamTrans::RetryOnce(StreamRequest& request)
{
    StreamOpenParam& param = *request.DeviceParam();
    m_main.Transport()->ResetStartTick();
    LOG_INFO("Stream signaling send failed attempt %d retry, CameraKey:%s_%d", 1, param.device.Serial.c_str(),
             param.device.Channel);
    param.retry = true;
    const int result = StartGetObjectForStream(request);
    if (result == 0)
        LOG_INFO("SessionId: %s, successful stream retry attempt %d, exiting retry loop", SessionId().c_str(),
                 1);
    return result;
}

// Tries the listed relay addresses from the last to the first, then those that the host has by now.
int CStreamTrans::vtduRetryStreamRetrieva(StreamRequest& request)
{
    if (!IsWorthAnotherRelayAddress(GetSDKLastError()))
    {
        LOG_INFO("These error codes do not retry");
        return -1;
    }

    StreamOpenParam& param = *request.DeviceParam();
    size_t remaining = m_main.Transport()->GetRetryCount();
    LOG_INFO("retryCounts = %zu", remaining);
    int result = -1;
    for (int attempt = 1; remaining > 0 && !IsStopped(m_main); ++attempt)
    {
        LOG_INFO("%s %d %s,strDevSerial:%s_%d SessionId: %s, ", "getting the stream failed", attempt,
                 "retries", param.device.Serial.c_str(), param.device.Channel, SessionId().c_str());
        result = StartGetObjectForStream(request, --remaining);
        if (result == 0)
        {
            LOG_INFO("vtduRetryStreamRetrieva SessionId: %s,%s %d %s", SessionId().c_str(),
                     "got the stream after", attempt, "retries");
            break;
        }
        if (!IsWorthAnotherRelayAddress(GetSDKLastError()))
        {
            LOG_INFO("These error codes do not retry retryCounts = %zu", remaining);
            break;
        }
        if (remaining == 0 && !IsStopped(m_main) && RenewRelayAddresses(param))
        {
            remaining = param.server.vtmBackups.size();
            LOG_INFO("retryCounts = %zu", remaining);
        }
    }
    return result;
}

int CStreamTrans::FetchCloudStream(StreamRequest& request, StreamHeader& header)
{
    const std::string& traceId = request.CloudParam()->traceId;
    LOG_INFO("TraceId:%s  device - cloud storage playback stream", traceId.c_str());
    m_main.Transport()->SetTraceId(traceId);
    if (StartGetObjectForStream(request) != 0)
        return -1;

    const int result = TimedStep(m_pCostTimer, kStepWaitHeader,
                                 [&] { return WaitGetStreamHeader(m_main, header, /*shortWait=*/false); });
    if (result != 0)
        LOG_ERROR("TraceId:%s WaitGetStreamHeader ERROR", traceId.c_str());
    return result;
}

int CStreamTrans::FetchUrlStream(StreamRequest& request, StreamHeader& header)
{
    LOG_INFO("%s:%d(0-1.6Psia 2-1.6Vtdu 3-1.6P2P)", "1.6设备-取流方式为", static_cast<int>(GetViaStreamer()));
    {
        const CTimePrint cost("1.6设备取流耗时. ");
        if (StartGetObjectForStream(request) != 0)
            return -1;
    }
    return WaitGetStreamHeader(m_main, header, /*shortWait=*/false);
}

int CStreamTrans::WaitGetStreamHeader(CStreamLink& link, StreamHeader& header, bool shortWait)
{
    constexpr char kWhere[] = "CStreamTrans::WaitGetStreamHeader";
    const auto timeout = HeaderTimeout(m_nStreamerVersion, shortWait);
    LOG_INFO("Begin Wait Stream Header");
    LOG_INFO("SessionId: %s, Stream head wait time is configured to %d ms", SessionId().c_str(),
             static_cast<int>(timeout.count()));

    if (m_businessType != BusinessType::Audio && !link.WaitForHeader(timeout))
    {
        LOG_ERROR("In function %s, Wait for describe failed", kWhere);
        return Fail(QV_ERROR_NO_STREAM_HEADER, "In function %s, Wait for describe failed", kWhere);
    }
    if (IsStopped(link))
    {
        LOG_INFO("In function %s, xternal shutdown,stop waiting for stream header", kWhere);
        return -1;
    }

    const std::optional<CStreamLink::Header> received = link.GetHeader();
    if (received && header.length < received->size())
        return Fail(QV_ERROR_BAD_ARGUMENT, "In function %s, Header buffer length not enough", kWhere);
    if (received)
        std::copy(received->begin(), received->end(), header.bytes.begin());
    header.length = received ? received->size() : 0;
    LOG_INFO("End Wait Stream Header, Recv Stream Header");
    return 0;
}

int CStreamTrans::WaitGetStreamData()
{
    constexpr char kWhere[] = "CStreamTrans::WaitGetStreamData";
    LOG_INFO("Begin Wait Stream Data");
    LOG_INFO("Stream data wait time is configured to %d ms", static_cast<int>(kFirstDataTimeout.count()));

    if (m_businessType != BusinessType::Audio && !m_main.WaitForData(kFirstDataTimeout))
        return Fail(QV_ERROR_NO_STREAM_DATA, "In function %s, Wait for describe failed", kWhere);
    if (IsStopped(m_main))
        return Fail(QV_ERROR_STOPPED, "In function %s, External shutdown,stop waiting for stream data",
                    kWhere);
    LOG_INFO("End Wait Stream Data, Recv Stream Data");
    return 0;
}
