#include "stream/StreamDirectConn.h"

#include "core/Json.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"
#include "stream/ErrorList.h"

namespace {
constexpr uint32_t kReportedSteps[] = {0, 1, 3, 8};
}

CStreamDirectConn::CStreamDirectConn()
    : CDeviceTransport({"DirectConn", "DirectConn Create Session failed ."}, StreamWay::None)
{
    LOG_INFO("StreamDirectConn Constructor");
}

CStreamDirectConn::~CStreamDirectConn()
{
    LOG_INFO("StreamDirectConn Destructor");
}

DevConnInfo CStreamDirectConn::MakeConnInfo(const StreamOpenParam& param)
{
    DevConnInfo info{};
    info.clientId = param.clientId.c_str();
    info.clientIdLength = param.clientId.size();
    CopyText(info.serial, param.LinkSerial());
    CopyText(info.deviceIp, param.DeviceAddress());
    info.cmdPort = param.CommandPort();
    info.streamPort = param.StreamPort();
    info.channel = param.device.Channel;
    info.streamType = param.device.StreamType;
    FillAccess(info, param);
    info.playbackEndFlag = param.IsPlayback() && param.device.DirectPlayback_EndFlag;
    CopySuperSerial(info.superSerial, param.device);
    info.supportEcdh = param.SupportsEcdh();
    return info;
}

int CStreamDirectConn::Start(int session, StreamRequest& request)
{
    const std::string traceId = GetTraceId();
    const long long startTime = BeginSignalling();
    LOG_INFO("TraceId:%s Start DirectConn signalStartTime = %lld iStreamSession:%d", traceId.c_str(),
             startTime, session);
    if (!HasSession(session))
        return QV_ERROR_TRANSPORT_SESSION;

    const StreamOpenParam& param = *request.DeviceParam();
    m_directKind = param.directKind;
    int result = 0;
    if (param.IsPlayback())
    {
        LOG_INFO("TraceId:%s Corva PlaybcakStart SupportSeek2Playback:%d", traceId.c_str(),
                 param.device.SupportSeek2Playback);
        result = Client().PlaybcakStart(session, MakeConnInfo(param), param.startTime.c_str(),
                                        param.stopTime.c_str());
    }
    else
    {
        LOG_INFO("TraceId:%s Corva Start", traceId.c_str());
        result = Client().Start(session, MakeConnInfo(param), static_cast<int>(param.GetLinkType()));
    }

    if (result != 0)
    {
        result = GetSDKLastError();
        LOG_ERROR("TraceId:%s  DirectConn[%d] StartStream failed. IsPlayBack:%d err:%d", traceId.c_str(),
                  session, param.IsPlayback(), result);
    }
    EndSignalling();
    return result;
}

bool CStreamDirectConn::HasSession(int session) const
{
    if (session < 0)
        LOG_ERROR("TraceId:%s DirectConn Session failed iStreamSession:%d.", GetTraceId().c_str(), session);
    return session >= 0;
}

int CStreamDirectConn::Stop(int session)
{
    if (!IsValid(session, "Stop"))
        return -1;
    const int result = Client().Stop(session);
    if (result != 0)
        LOG_ERROR("TraceId:%s  DirectConn[%d] Stop failed. errid:%d", GetTraceId().c_str(), session,
                  Client().GetLibLastError());
    return result;
}

int CStreamDirectConn::Pause(int session)
{
    if (!HasSession(session))
        return -1;
    const int result = Client().PlaybcakPuse(session);
    LOG_INFO("DirectConn[%d] Pause iRet:%d, errid:%d", session, result, Client().GetLibLastError());
    return result;
}

int CStreamDirectConn::Resume(int session)
{
    if (!HasSession(session))
        return -1;
    const int result = Client().PlaybcakResume(session);
    LOG_INFO("TraceId:%s DirectConn[%d] Resume iRet:%d, iErrid:%d", GetTraceId().c_str(), session, result,
             Client().GetLibLastError());
    return result;
}

int CStreamDirectConn::Seek(int session, const char* begin, const char* end, const char* seekId)
{
    if (!HasSession(session) || !IsRange(begin, end))
        return -1;
    const int result = Client().PlaybackSeek(session, MakeRange(begin, end), seekId);
    LOG_INFO("TraceId:%s DirectConn[%d] Seek iRet:%d, iErrid:%d", GetTraceId().c_str(), session, result,
             Client().GetLibLastError());
    return result;
}

int CStreamDirectConn::SetScale(int session, int speed, const char*, int)
{
    if (!HasSession(session))
        return -1;
    return LogFailure(session, "DirectConn", "SetScale",
                      Client().PlaybackChangeRate(session, speed, m_directKind != DirectKind::Lan));
}

bool CStreamDirectConn::IsRetryableError() const
{
    return IsOneOf(GetSDKLastError(),
                   {QV_ERROR_CAS_1, QV_ERROR_CAS_203, QV_ERROR_CAS_204, QV_ERROR_CAS_DIRECT_FAILED});
}

void CStreamDirectConn::InitStatistic(StreamRequest& request)
{
    CDeviceTransport::InitStatistic(request);
    const StreamOpenParam& param = *request.DeviceParam();
    m_way = param.GetLinkType() == LinkType::Direct ? StreamWay::Direct : StreamWay::P2P;

    const ServerInfoV17& server = param.server;
    const WPX_Guard guard(&m_lock);
    m_peers = {server.casIP,
               server.casPort,
               server.stunIP,
               server.stunPort,
               static_cast<int32_t>(param.device.devNATType),
               param.clientNatType};
}

std::string CStreamDirectConn::GetStatisticInfo()
{
    const WPX_Guard guard(&m_lock);
    Json::Value report = DeviceStatistics(/*initialRetryCount=*/0);
    report["casIP"] = m_peers.casIp;
    report["casPort"] = m_peers.casPort;
    if (m_way != StreamWay::P2P)
        return WriteJson(report);

    report["StunIP"] = m_peers.stunIp;
    report["StunPort"] = m_peers.stunPort;
    report["cnt"] = m_peers.clientNatType;
    report["dnt"] = m_peers.deviceNatType;

    // A step without a record is reported with zeros.
    std::vector<StageTime> stages;
    for (const uint32_t step : kReportedSteps)
        stages.push_back({.step = step});
    stages.insert(stages.end(), m_stageTimes.begin(), m_stageTimes.end());
    ReportStageTimes(report, stages, kReportedSteps);
    const auto failed =
        std::find_if(stages.begin(), stages.end(), [](const StageTime& stage) { return stage.error != 0; });
    report["r"] = failed != stages.end() ? failed->error : 0;
    return WriteJson(report);
}

void CStreamDirectConn::ClearStageTimes()
{
    const WPX_Guard guard(&m_lock);
    m_stageTimes.clear();
}

void CStreamDirectConn::SetStageTime(const StageTime& stage)
{
    const WPX_Guard guard(&m_lock);
    StageTime& record = StageOf(stage);
    record.result = stage.result;
    record.milliseconds = stage.milliseconds;
}

std::vector<StageTime> CStreamDirectConn::GetStageTimes() const
{
    const WPX_Guard guard(&m_lock);
    return m_stageTimes;
}
