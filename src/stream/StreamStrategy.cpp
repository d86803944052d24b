#include "stream/StreamStrategy.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/TimePrint.h"
#include "services/DevInfoMgr.h"
#include "services/StunInfoMgr.h"
#include "stream/ErrorList.h"

namespace {
// A relay report's "P2PStatus".
enum PreConnStatus : int32_t
{
    kPunching = 2,
    kEstablished = 3,
    kPunchFailed = 4,
    kNeverStarted = 100,
};

PreConnStatus GetPreConnStatus(const CStreamTrans& front, const DevInfoV17& device)
{
    if (front.GetPreConnInterface().IsPreConnectionSucceed(device.Serial, device.Channel))
    {
        LOG_INFO("Pre-connection supported ");
        return kEstablished;
    }
    if (front.IsPreConnecting())
    {
        LOG_INFO("Punching in progress");
        return kPunching;
    }
    if (CDevInfoMgr::GetInstance().FindPreConnDevice(device.Serial, device.Channel))
    {
        LOG_INFO("Punching failed");
        return kPunchFailed;
    }
    return kNeverStarted;
}

void KeepOnRelay(PreviewParamV17& task)
{
    task.streamType = QV_ROUTE_RELAY_ONLY;
    task.device.useProxyVTDU = 0;
}
} // namespace

bool CStreamStrategy::_ShouldChangeStatus()
{
    if (!std::exchange(m_attempted, true))
        return true;
    LOG_INFO("%s:%d", "Changing stream method, previous error cause is", GetSDKLastError());
    return NeedRetryStream();
}

int CStreamStrategy::_ChangeGetStream(const Play& play, StreamMethod method)
{
    const int result = OpenWith(play, method);
    if (method != StreamMethod::Relay || result != QV_ERROR_PROXY_OPERATION_CODE)
        return result;

    KeepOnRelay(play.task);
    LOG_INFO("%s, serial:%s, iErrId = %d, SessionId:%s Streaming method : VTDU_V30",
             "Non-encrypted device using proxy, invalid operation code, forcing switch vtdu",
             play.task.device.Serial.c_str(), result, play.task.sessionId.c_str());
    return OpenWith(play, method);
}

int CStreamStrategy::OpenWith(const Play& play, StreamMethod method)
{
    if (!_ShouldChangeStatus())
        return -1;
    if (m_onStatus)
        m_onStatus(method);
    m_eVersion = method;
    play.front.SetViaStreamer(method);
    if (IsLive() && (method == StreamMethod::Relay || method == StreamMethod::Proxy))
        _SaveDirectStatus(play);

    LOG_INFO("SessionId:%s GetStream Open_V17 stream method = %d", play.task.sessionId.c_str(),
             static_cast<int>(method));
    if (play.front.Open_V17(play.task, play.callback, play.header, play.user) == 0)
        return 0;

    const int error = GetSDKLastError();
    if (IsOneOf(error,
                {QV_ERROR_CAS_OPERATION_CODE, QV_ERROR_CAS_OPERATION_KEY, QV_ERROR_PROXY_OPERATION_CODE}))
        m_codeError = true;
    return error != 0 ? error : -1;
}

void CStreamStrategy::_SaveDirectStatus(const Play& play) const
{
    const DevInfoV17& device = play.task.device;
    const CDevInfoMgr& devices = CDevInfoMgr::GetInstance();
    const RouteStatus status{.preConnection = GetPreConnStatus(play.front, device),
                             .lan = static_cast<int32_t>(devices.IsDevLan(DeviceKey(device))),
                             .upnp = static_cast<int32_t>(devices.IsDevUpnp(DeviceKey(device))),
                             .reverse = 0};
    LOG_INFO("SessionId:%s devSerial:%s devChannel:%d, p2pstatus:%d, eLanStatus:%d, eUpnpStatus:%d, "
             "eReverseStatus:%d",
             play.task.sessionId.c_str(), device.Serial.c_str(), device.Channel, status.preConnection,
             status.lan, status.upnp, status.reverse);
    play.front.SetRouteStatus(status);
}

bool CStreamStrategy::TryProxyFirst(const Play& play)
{
    if (play.task.device.ProxyFirstSwitch != 1)
        return false;
    LOG_INFO("Trying Tovin proxy first, SessionId:%s Streaming method : PROXY_TOVIN",
             play.task.sessionId.c_str());
    return _ChangeGetStream(play, StreamMethod::Proxy) == 0;
}

bool CStreamStrategy::HasPreConnection(const Play& play, const std::string& serial) const
{
    return IsLive() &&
           play.front.GetPreConnInterface().IsPreConnectionSucceed(serial, play.task.device.Channel);
}

StreamMethod CStreamStrategy::JudgedMethod() const
{
    return m_eVersion == StreamMethod::P2P && !IsLive() ? StreamMethod::Relay : m_eVersion;
}

bool CStreamStrategy::IsOutOfResources() const
{
    // Before the first attempt the thread's error is that of an earlier play.
    return m_attempted &&
           IsOneOf(GetSDKLastError(), {QV_ERROR_CAS_NO_STREAM_RESOURCE, QV_ERROR_CAS_NO_STREAM_RESOURCE_291});
}

bool CStreamStrategy::IsStopped(const Play& play, const char* text)
{
    if (!play.front.IsExternalClose())
        return false;
    LOG_ERROR("SessionId:%s %s", play.task.sessionId.c_str(), text);
    return true;
}

int CStreamStrategy::FallBackToRelay(const Play& play, SwitchCause cause)
{
    LOG_INFO("SessionId:%s Streaming method : VTDU_V30 ", play.task.sessionId.c_str());
    play.front.SetSwitchCause(cause);
    return _ChangeGetStream(play, StreamMethod::Relay);
}

int CStreamStrategy::ForceRelay(const Play& play, SwitchCause cause)
{
    KeepOnRelay(play.task);
    return FallBackToRelay(play, cause) == 0 ? 0 : -1;
}

SwitchCause CStreamStrategy::UpdateVtduSwitchCause(const Play& play, bool otherMethodTried) const
{
    const std::string& key = DeviceKey(play.task.device);
    if (!IsLive())
        LOG_INFO("PlayBack ,Not Try Pre-P2P");
    else if (HasPreConnection(play, key))
        return SwitchCause::Fallback;
    else if (CDevInfoMgr::GetInstance().FindPreConnDevice(key, play.task.device.Channel))
        return play.front.IsPreConnecting() ? SwitchCause::Punching : SwitchCause::NoPreConnection;
    return otherMethodTried ? SwitchCause::Fallback : SwitchCause::NothingElse;
}

int CStreamStrategy::TCPStreamVersion(PreviewParamV17& task)
{
    const DevInfoV17& device = task.device;
    const char* sessionId = task.sessionId.c_str();
    const int netType = CDevInfoMgr::GetInstance().GetDevNetType({.DevSerial = device.Serial,
                                                                  .ClientSession = task.clientId,
                                                                  .CasIp = task.server.casIP,
                                                                  .SuperSerial = device.SuperSerial,
                                                                  .CASPort = task.server.casPort,
                                                                  .LocalIP = device.InnerIP,
                                                                  .LocalCmdPort = device.InnerCmdPort,
                                                                  .NatIp = device.InternetIP,
                                                                  .NatCmdPort = device.InternetCmdPort,
                                                                  .NatType = device.devNATType});
    switch (netType)
    {
    case NO_OPERATION_CODE:
        LOG_ERROR("SessionId:%s get GetDevNetType Failed", sessionId);
        LOG_ERROR("SessionId:%s Device network type detection failed", sessionId);
        return -1;
    case LAN_NET:
        LOG_INFO("SessionId:%s LAN device, direct connection available", sessionId);
        m_eVersion = StreamMethod::Direct;
        task.directKind = DirectKind::Lan;
        break;
    case UPNP_NET:
        LOG_INFO("SessionId:%s Device UPNP successful, direct connection available", sessionId);
        m_eVersion = StreamMethod::Direct;
        task.directKind = DirectKind::Upnp;
        break;
    default:
        LOG_INFO("SessionId:%s Judge UPNP Failed, Judge Lan Failed", sessionId);
        m_eVersion = StreamMethod::Relay;
    }
    return 0;
}

void CStreamStrategy::OldP2PStreamVersion(const PreviewParamV17& task)
{
    const CTimePrint cost("Judging stream type: NAT judgment for stream method");
    UrlStreamKind kind = UrlStreamKind::Relay;
    m_eVersion = StreamMethod::Relay;
    if (CStunInfoMgr::GetInstance().NatprobeGetNATType(task.device.devNATType, kind,
                                                       task.businessType == BusinessType::Playback) != 0)
        LOG_ERROR("Failed to obtain NAT and determine stream method information");
    else if (kind == UrlStreamKind::Direct)
        m_eVersion = StreamMethod::Direct;
    else if (kind == UrlStreamKind::P2P)
        m_eVersion = StreamMethod::P2P;
    LOG_INFO("SessionId:%s Judging stream type NAT judgment for stream method", task.sessionId.c_str());
}
