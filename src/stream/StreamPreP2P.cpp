#include "stream/StreamPreP2P.h"

#include "core/Json.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"
#include "stream/ErrorList.h"

namespace {
CorvaP2PV3Access MakeV3Access(const DevInfoV17& device)
{
    std::vector<ServerAddr> servers;
    CCorvaUnitMgr::GetInstance().GetP2PConfig(device.Serial, servers);

    CorvaP2PV3Access access{};
    std::string group;
    for (const ServerAddr& server : servers)
    {
        const std::string entry = (group.empty() ? "" : ";") + std::string(FieldText(server.ip)) + ':' +
                                  std::to_string(server.port);
        // Half an entry would name another server.
        if (group.size() + entry.size() >= sizeof access.serverGroup)
            break;
        group += entry;
    }
    LOG_INFO("P2P-Server Group:%s", group.c_str());

    CopyText(access.serverGroup, group);
    access.keyVersion = device.P2PKeyVer;
    std::copy_n(device.P2PLinkKey.begin(), std::min(device.P2PLinkKey.size(), sizeof access.linkKey),
                access.linkKey);
    return access;
}

CorvaP2PPlayType PlayType(const StreamOpenParam& param)
{
    if (!param.IsPlayback())
        return CORVA_P2P_LIVE;
    return param.businessClass == BusinessClass::P2PDownload ? CORVA_P2P_DOWNLOAD : CORVA_P2P_PLAYBACK;
}
} // namespace

bool CStreamPreP2P::NeedsOperationCode(const StreamOpenParam& param) const
{
    return param.device.P2PVer != kP2PVersion3;
}

int CStreamPreP2P::GetStream(int session, StreamRequest& request, bool retry)
{
    if (const StreamOpenParam* param = request.DeviceParam())
    {
        const WPX_Guard guard(&m_lock);
        m_strGetStreamSerial = param->device.Serial;
        m_p2pVersion = param->device.P2PVer;
    }
    return CDeviceTransport::GetStream(session, request, retry);
}

int CStreamPreP2P::Start(int session, StreamRequest& request)
{
    const StreamOpenParam& param = *request.DeviceParam();
    const DevInfoV17& device = param.device;

    CorvaP2PPlayParam play{};
    CopyText(play.serial, device.Serial);
    play.channel = device.Channel;
    play.streamType = device.StreamType;
    play.playType = PlayType(param);
    CopySuperSerial(play.superSerial, device);

    const CorvaTimeRange range = MakeRange(param.startTime, param.stopTime);
    if (NeedsOperationCode(param))
    {
        play.clientId = param.clientId.c_str();
        play.clientIdLength = param.clientId.size();
        FillAccess(play.access, param);
    }
    else
    {
        play.ranges = &range;
        play.rangeCount = 1;
        CopyText(play.channelSerial, device.ChannelSerial);
        play.v3 = MakeV3Access(device);
        // No capability stands for an encrypted download.
        play.supportEcdh = play.playType != CORVA_P2P_DOWNLOAD && param.SupportsEcdh();
    }
    LOG_INFO(" TraceId:%s Serial = %s, bRetGet = %d iP2PVer = %d", GetTraceId().c_str(),
             device.Serial.c_str(), param.retry, device.P2PVer);
    return StartP2PPlay(session, play);
}

int CStreamPreP2P::StartP2PPlay(int session, const CorvaP2PPlayParam& play)
{
    const std::string traceId = GetTraceId();
    const long long startTime = BeginSignalling();
    LOG_INFO("TraceId:%s StartP2PPlay signalStartTime = %lld iStreamSession:%d", traceId.c_str(), startTime,
             session);
    const int error = Client().StartP2PPlay(session, play) == 0 ? 0 : GetSDKLastError();
    if (error != 0)
        LOG_ERROR("TraceId:%s PreP2P iStreamSession[%d] StartP2PPlay failed. err:%d", traceId.c_str(),
                  session, error);
    EndSignalling();
    return error;
}

// Logs a refused handle as the other controls of this transport do.
int CStreamPreP2P::DestroySession(int session)
{
    return HasSession(session) ? CDeviceTransport::DestroySession(session) : -1;
}

int CStreamPreP2P::Stop(int session)
{
    if (!HasSession(session))
        return -1;
    const std::string traceId = GetTraceId();
    {
        const WPX_Guard guard(&m_lock);
        LOG_INFO("TraceId:%s  Stop, iStreamSession:%d, P2PVer:%d, StreamSerial:%s", traceId.c_str(), session,
                 m_p2pVersion, m_strGetStreamSerial.c_str());
        if (m_strGetStreamSerial.empty())
        {
            LOG_INFO("TraceId:%s m_strGetStreamSerial.empty() ", traceId.c_str());
            return -1;
        }
    }

    LOG_INFO("TraceId:%s StopP2PPlay iStreamSession :%d", traceId.c_str(), session);
    if (Client().StopP2PPlay(session) == 0)
        return 0;
    const int error = GetSDKLastError();
    LOG_ERROR("TraceId:%s PreP2P iStreamSession[%d] StopP2PPlay failed. err:%d", traceId.c_str(), session,
              error);
    return error;
}

bool CStreamPreP2P::HasSession(int session) const
{
    if (session < 0)
        LOG_ERROR("TraceId:%s StreamPreP2P[%d] sessionid error", GetTraceId().c_str(), session);
    return session >= 0;
}

int CStreamPreP2P::Pause(int session)
{
    if (!HasSession(session))
        return -1;
    const int result = Client().P2PPlaybackControl(session, {.command = CORVA_CONTROL_PAUSE});
    LOG_INFO("TraceId:%s CStreamPreP2P[%d] Pause iRet:%d, errid:%d", GetTraceId().c_str(), session, result,
             Client().GetLibLastError());
    return result;
}

int CStreamPreP2P::Resume(int session)
{
    if (!HasSession(session))
        return -1;
    const int result = Client().P2PPlaybackControl(session, {.command = CORVA_CONTROL_RESUME});
    LOG_INFO("TraceId:%s  StreamPreP2P[%d] Resume iRet:%d, iErrid:%d", GetTraceId().c_str(), session, result,
             Client().GetLibLastError());
    return result;
}

int CStreamPreP2P::Seek(int session, const char* begin, const char* end, const char* seekId)
{
    if (!HasSession(session) || !IsRange(begin, end))
        return -1;
    const CorvaTimeRange range = MakeRange(begin, end);
    CorvaP2PControl control{.command = CORVA_CONTROL_SEEK, .ranges = &range, .rangeCount = 1};
    CopyText(control.seekId, TextOrEmpty(seekId));
    return LogFailure(session, "PreP2P", "Seek", Client().P2PPlaybackControl(session, control));
}

int CStreamPreP2P::SetScale(int session, int speed, const char*, int)
{
    if (!HasSession(session))
        return -1;
    const CorvaP2PControl control{.command = CORVA_CONTROL_SPEED, .speed = speed};
    return LogFailure(session, "StreamPreP2P", "SetScale", Client().P2PPlaybackControl(session, control));
}

bool CStreamPreP2P::IsRetryableError() const
{
    return IsOneOf(GetSDKLastError(),
                   {QV_ERROR_CAS_1, QV_ERROR_CAS_51, QV_ERROR_CAS_203, QV_ERROR_CAS_204,
                    QV_ERROR_CAS_DIRECT_FAILED, QV_ERROR_CAS_212, QV_ERROR_CAS_LINK_LOST_213});
}

std::string CStreamPreP2P::GetStatisticInfo()
{
    WPX_Guard guard(&m_lock);
    Json::Value report = DeviceStatistics(/*initialRetryCount=*/1);
    guard.Release();

    const auto& query = Client().GetCorvaAPI().Corva_GetPreviewStatInformation;
    if (CorvaPreviewStatistic preview{}; query && query(m_session, &preview) == 0)
    {
        report["tid"] = std::string(FieldText(preview.tid));
        report["des"] = std::string(FieldText(preview.description));
        report["t1"] = preview.t1;
        report["r1"] = preview.r1;
        report["casIP"] = std::string(FieldText(preview.casIp));
        report["casPort"] = preview.casPort;
    }
    return WriteJson(report);
}

int CStreamPreP2P::SetupPreConnection(int session, StreamRequest& request, CorvaP2PStatusCallback callback,
                                      void* user, bool retry)
{
    StreamOpenParam* param = RequireDeviceParam(request);
    if (!param)
        return -1;
    if (uint32_t cost = 0; NeedsOperationCode(*param) && GetOperationCodeAndKey(*param, cost, retry) != 0)
    {
        LOG_ERROR("TraceId:%s StartP2PConnections get operation code failed.", GetTraceId().c_str());
        return -1;
    }

    const DevInfoV17& device = param->device;
    CorvaPreConnParam link{};
    CopyText(link.serial, param->LinkSerial());
    link.channel = device.Channel;
    link.streamType = device.StreamType;
    link.supportNat34 = device.SupportNat34 == 1;
    link.multiChannel = device.MaxChannel > 1;
    link.preConnectionFlag = device.StreamFlag != 0;
    link.enabled = 1;
    link.p2pVersion = device.P2PVer;
    link.clientId = param->clientId.c_str();
    link.clientIdLength = param->clientId.size();
    FillAccess(link.access, *param);
    if (!NeedsOperationCode(*param))
    {
        CopyText(link.userId, param->server.userid);
        link.v3 = MakeV3Access(device);
    }

    if (Client().SetupPreConnection(session, link) != 0)
        return DidOperationCodeExpire(GetSDKLastError()) ? kCodeRefused : -1;
    if (const auto& setCallback = Client().GetCorvaAPI().Corva_SetP2PStatusChangeCallBack)
        setCallback(session, callback, user);
    return 0;
}

int CStreamPreP2P::StopPreConnection(int session)
{
    const auto& stop = Client().GetCorvaAPI().Corva_StopPreconnection;
    return stop ? stop(session) : -1;
}

bool CStreamPreP2P::IsPreConnectionSucceed(const std::string& serial, uint32_t channel) const
{
    const auto& query = Client().GetCorvaAPI().Corva_isPreConnectionSucceed;
    return query && query(serial.c_str(), channel);
}

bool CStreamPreP2P::IsPrePunching(const std::string& serial, uint32_t channel) const
{
    const auto& query = Client().GetCorvaAPI().Corva_isPrePunching;
    return query && query(serial.c_str(), channel);
}

int CStreamPreP2P::GetPreConnStatistic(int session, CorvaPreConnStatistic& record) const
{
    const auto& query = Client().GetCorvaAPI().Corva_GetStatisticInformation;
    return query ? query(session, &record) : -1;
}

void CStreamPreP2P::ClearStageTimes()
{
    const WPX_Guard guard(&m_lock);
    m_stageTimes.clear();
}

void CStreamPreP2P::SetStageTime(const StageTime& stage)
{
    const WPX_Guard guard(&m_lock);
    StageOf(stage) = stage;
}

std::vector<StageTime> CStreamPreP2P::GetStageTimes() const
{
    const WPX_Guard guard(&m_lock);
    return m_stageTimes;
}
