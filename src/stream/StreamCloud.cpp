#include "stream/StreamCloud.h"

#include "core/Json.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"
#include "units/CorvaRecords.h"

namespace {
// The only business type that the cloud server is told of.
constexpr int32_t kForwardedBusType = 7;
constexpr int32_t kDownloadFrontType = 2;
constexpr int32_t kNoFileType = -1;

constexpr size_t kShortestOsdTime = 16;
constexpr size_t kLongestOsdTime = 32;
constexpr int kLowestSpeedCode = 1;
constexpr int kHighestSpeedCode = 10;

CorvaCloudFile MakeFile(std::string_view begin, std::string_view end)
{
    CorvaCloudFile file{};
    CopyText(file.startTime, begin);
    CopyText(file.stopTime, end);
    return file;
}

// The fields that a replay and a download share.
template <typename Info>
Info MakeVideoInfo(const CloudStreamParam& param)
{
    Info info{};
    CopyText(info.ticket, param.ticket);
    info.businessType = param.busType == kForwardedBusType ? kForwardedBusType : 0;
    info.playType = static_cast<int32_t>(param.requestKind);
    info.storageVersion = param.storageVersion;
    info.channel = param.channel;
    return info;
}
} // namespace

CStreamCloud::CStreamCloud()
    : CCorvaTransport({"StreamCloud", "Cloud Create Session failed."}, StreamWay::Cloud)
{
    LOG_INFO("StreamCloud Constructor");
}

CStreamCloud::~CStreamCloud()
{
    LOG_INFO("StreamCloud Destructor");
}

int CStreamCloud::Start(int session, StreamRequest& request)
{
    if (!IsValid(session, "Start"))
        return QV_ERROR_TRANSPORT_SESSION;
    const CloudStreamParam* param = request.CloudParam();
    if (!param)
        return Fail(QV_ERROR_BAD_ARGUMENT);

    ServerAddr server = MakeServerAddr(param->serverAddress, param->serverPort);
    LOG_INFO("TraceId:%s iPlayType: %d iStorageVersion:%d", GetTraceId().c_str(),
             static_cast<int>(param->requestKind), param->storageVersion);

    BeginSignalling();
    const int result = param->requestKind == CloudRequestKind::Download
                           ? StartDownload(session, server, *param)
                           : StartPlayback(session, server, *param);
    if (result != 0)
        LOG_ERROR("TraceId:%s CloudPlayStart failed!", GetTraceId().c_str());
    return result;
}

int CStreamCloud::StartDownload(int session, ServerAddr& server, const CloudStreamParam& param)
{
    auto info = MakeVideoInfo<CloudDownloadInfo>(param);
    info.session = param.session.c_str();
    info.sessionLength = param.session.size();
    info.frontType = kDownloadFrontType;
    CopyText(info.fileId, param.fileId);
    CopyText(info.cameraId, param.cameraId);
    CopyText(info.beginTime, param.beginTime);
    CopyText(info.endTime, param.endTime);
    info.videoType = param.videoType;
    info.fileType = param.fileType;
    if (param.fileType == kNoFileType)
        info.fileType = param.fileId.empty() ? CORVA_FILE_BY_TIME : CORVA_FILE_BY_ID;

    LOG_INFO("TraceId:%s CloudReplayStart Cloud download. iVideoType:%d, fileType:%d szFileId:%s",
             GetTraceId().c_str(), info.videoType, info.fileType, info.fileId);
    return Client().CloudReplayStart(session, server, info);
}

int CStreamCloud::StartPlayback(int session, ServerAddr& server, const CloudStreamParam& param)
{
    const CorvaCloudFile file = MakeFile(param.beginTime, param.endTime);
    auto info = MakeVideoInfo<ST_CLOUDVIDEO_INFO>(param);
    CopyText(info.serial, param.serial);
    info.files = &file;
    info.fileCount = 1;

    LOG_INFO("TraceId:%s CloudPlayStart Cloud playback", GetTraceId().c_str());
    return Client().CloudPlayStart(session, server, info);
}

bool CStreamCloud::HasSession(int session) const
{
    if (session < 0)
        LOG_ERROR("TraceId:%s iStreamSession:%d sessionid error", GetTraceId().c_str(), session);
    return session >= 0;
}

int CStreamCloud::Stop(int session)
{
    if (!IsValid(session, "Stop"))
        return -1;
    const int result = Client().Stop(session);
    if (result != 0)
        LOG_ERROR("TraceId:%s CloudReplay stop failed", GetTraceId().c_str());
    return result;
}

int CStreamCloud::Pause(int session)
{
    return IsValid(session, "Pause") ? Client().PlaybcakPuse(session) : -1;
}

int CStreamCloud::Resume(int session)
{
    return HasSession(session) ? Client().PlaybcakResume(session) : -1;
}

int CStreamCloud::Seek(int session, const char* begin, const char* end, const char*)
{
    if (!HasSession(session) || !IsRange(begin, end))
        return -1;
    const CorvaCloudFile file = MakeFile(begin, end);
    const CorvaCloudControl control{.command = CORVA_CONTROL_SEEK, .files = &file, .fileCount = 1};
    return LogFailure(session, "Cloud", "Seek", Client().CloudControlEx(session, control));
}

int CStreamCloud::SetScale(int session, int speed, const char* osdTime, int mode)
{
    const std::string traceId = GetTraceId();
    if (!osdTime)
    {
        LOG_ERROR("TraceId:%s set cloud stream speed:the osd time parameter is NULL,check the input OSD time "
                  "parameter!",
                  traceId.c_str());
        return Fail(QV_ERROR_BAD_ARGUMENT);
    }
    if (const size_t length = std::strlen(osdTime); length < kShortestOsdTime || length > kLongestOsdTime)
    {
        LOG_ERROR("TraceId:%s  set cloud stream speed:the osd time length error,szOsdTime = %s",
                  traceId.c_str(), osdTime);
        return Fail(QV_ERROR_BAD_ARGUMENT);
    }
    if (!HasSession(session))
        return -1;
    LOG_INFO("TraceId:%s set cloud stream speed: %d, szOsdTime:%s, mode:%d", traceId.c_str(), speed, osdTime,
             mode);
    if (speed < kLowestSpeedCode || speed > kHighestSpeedCode)
        return Fail(QV_ERROR_BAD_ARGUMENT);

    CorvaCloudControl control{.command = CORVA_CONTROL_SPEED, .mode = mode, .speed = speed};
    CopyText(control.osdTime, osdTime);
    return LogFailure(session, "Cloud", "SetScale", Client().CloudControl(session, control));
}

int CStreamCloud::ChangeRange(int session, const char* position)
{
    if (session < 0)
        return -1;
    const int result = Client().CloudPlaySeek(session, position);
    if (result != 0)
        LOG_ERROR("CloudPlaySeek CloudPlaySeek failed. session:%d errid:%d", session,
                  Client().GetLibLastError());
    return result;
}

bool CStreamCloud::IsRetryableError() const
{
    return GetSDKLastError() == QV_ERROR_CAS_148;
}

void CStreamCloud::InitStatistic(StreamRequest& request)
{
    const WPX_Guard guard(&m_lock);
    if (const CloudStreamParam* param = request.CloudParam())
    {
        m_serverAddress = param->serverAddress;
        m_serverPort = param->serverPort;
    }
}

std::string CStreamCloud::GetStatisticInfo()
{
    const WPX_Guard guard(&m_lock);
    Json::Value report;
    report["CloudIP"] = m_serverAddress;
    report["CloudPort"] = m_serverPort;
    report["StartCost"] = m_firstAttempt.start.cost;
    report["t"] = static_cast<int>(GetTickCount() - m_startTick);
    report["tStart"] = static_cast<int>(m_startTick);
    return WriteJson(report);
}
