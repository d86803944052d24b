// Opening the stream of a cache download, on the task thread.
#include "record/DownloagFileMgr.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"
#include "record/CacheIndexMgr.h"
#include "services/DevInfoMgr.h"
#include "stream/StreamRequest.h"
#include "units/CorvaRecords.h"

namespace {
constexpr int kAttempts = 3;
constexpr uint32_t kModeRelayFallback = 2;
constexpr auto kRestAfterSeek = 2s;

// None when the device cannot be reached directly.
std::optional<DirectKind> FindDirectKind(const PreviewParamV17& task)
{
    CDevInfoMgr& devices = CDevInfoMgr::GetInstance();
    const DevNetInfo info = MakeDevNetInfo(
        task.clientId, MakeServerAddr(task.server.casIP, task.server.casPort), AddressesOf(task.device));
    if (const int netType = devices.GetDevNetType(info); netType == LAN_NET || netType == UPNP_NET)
        return netType == LAN_NET ? DirectKind::Lan : DirectKind::Upnp;

    const DirectStatus status = devices.DevSupportDirect(DeviceKey(task.device));
    if (status == DirectStatus::Lan || status == DirectStatus::Upnp)
        return status == DirectStatus::Lan ? DirectKind::Lan : DirectKind::Upnp;
    return std::nullopt;
}
} // namespace

template <class Attempt>
bool CDownloagFileMgr::TryToStart(Attempt attempt)
{
    for (int count = 1; !attempt(); ++count)
    {
        if (count < kAttempts && !m_userStop.IsSet())
            continue;
        LOG_ERROR("The stream of the download cannot be opened, error:%d", GetSDKLastError());
        ReportFailure(GetSDKLastError());
        return false;
    }
    return true;
}

// Also settles in the task which address a direct stream uses.
StreamMethod CDownloagFileMgr::GetVersionTypeEx(PreviewParamV17& task) const
{
    const DevInfoV17& device = task.device;
    StreamMethod method = StreamMethod::Relay;
    if (const std::optional<DirectKind> kind = FindDirectKind(task))
    {
        method = StreamMethod::Direct;
        task.directKind = *kind;
    }
    else if (device.V3Playback &&
             m_stream.GetPreConnInterface().IsPreConnectionSucceed(device.Serial, device.Channel))
    {
        method = StreamMethod::PreP2P;
    }
    LOG_INFO("CameraKey:%s_%u, V3Playback:%d, method:%d", device.Serial.c_str(), device.Channel,
             device.V3Playback, static_cast<int>(method));
    return method;
}

bool CDownloagFileMgr::StartDevDownload(PreviewParamV17& task, TimeRange range)
{
    const StreamMethod method = GetVersionTypeEx(task);
    task.businessClass =
        method == StreamMethod::Relay ? BusinessClass::RelayCacheDownload : BusinessClass::Playback;
    if (m_userStop.IsSet())
    {
        LOG_INFO("The download is stopped");
        return false;
    }
    return TryToStart([&] { return StartGetStream(task, method, range); });
}

bool CDownloagFileMgr::StartGetStream(const PreviewParamV17& task, StreamMethod method, TimeRange range)
{
    LOG_INFO("startTime:%s, stopTime:%s", task.startTime.c_str(), task.stopTime.c_str());
    BeginReport(method, task.directKind, range);
    StreamHeader header;
    if (!OpenDeviceStream(task, method, header))
    {
        if (!NeedRetryStream() || m_userStop.IsSet() || method == StreamMethod::Relay)
            return false;
        ReportFailure(QV_ERROR_NONE);
        LOG_INFO("Method %d has failed, changing to the relay", static_cast<int>(method));
        m_statistics.SetPlayBackMethod(StreamMethod::Relay, /*v17=*/true, task.directKind);
        m_statistics.SetPlayBackMode(kModeRelayFallback);
        if (!OpenDeviceStream(task, StreamMethod::Relay, header))
            return false;
    }

    const DevInfoV17& device = task.device;
    const std::string channelKey =
        FormatText("%s_%d", device.Serial.c_str(), static_cast<int>(device.Channel));
    return BeginCaching(CacheIndexMgr::GetInstance().StartInputCache(
        channelKey, device.IsEncrypt, device.PermanentKey, header.bytes.data()));
}

bool CDownloagFileMgr::OpenDeviceStream(const PreviewParamV17& task, StreamMethod method,
                                        StreamHeader& header)
{
    TaskStopDownload(); // what an earlier attempt has brought must not get into this one's file
    m_stream.SetViaStreamer(method);
    return m_stream.Open_V17(task, &DownloadDataCallBack, header, this) == 0;
}

bool CDownloagFileMgr::StartCloudDownload(const CloudPlayParam& param, TimeRange range)
{
    if (param.offset.empty())
        return TryToStart([&] { return StartGetCloudStream(param, range); });

    const int result = m_stream.StreamSeek(param.offset.c_str());
    LOG_INFO("Starting seek, result:%d", result);
    if (result == 0)
        m_userStop.Wait(kRestAfterSeek);
    return result == 0;
}

bool CDownloagFileMgr::StartGetCloudStream(const CloudPlayParam& param, TimeRange range)
{
    TaskStopDownload();
    BeginReport(StreamMethod::Cloud, DirectKind::Lan, range);
    StreamHeader header;
    if (m_stream.Open_Cloud(param, &DownloadDataCallBack, header, this) != 0)
    {
        LOG_ERROR("Open_Cloud failed");
        return false;
    }
    return BeginCaching(CacheIndexMgr::GetInstance().StartInputCache(
        param.cameraId, !param.permanentKey.empty(), param.permanentKey, header.bytes.data()));
}
