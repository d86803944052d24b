// Record covers, downloads of cloud files, and the next recording of a cache playback.
#include "api/VantrelMgr.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/Text.h"
#include "services/StreamKey.h"

namespace {
constexpr size_t kMaxChannelKeyLength = 63;

// 0, or the result with which a download reports the text that cannot be read.
int ParseCloudDescriptions(const char* serverJson, const char* fileJson, CloudServerInfo& server,
                           CloudFileInfo& file)
{
    if (ParserJsonCloudServerInfo(serverJson, server) != 0)
    {
        // Without the text: a host that has swapped the two would find its key in the log.
        LOG_ERROR("云存储播放功能-服务器信息出错");
        return QV_DOWNLOAD_BAD_SERVER;
    }
    if (ParserJsonCloudFileInfo(fileJson, file) != 0)
    {
        LOG_ERROR("云存储播放功能-捕获解析信息出错");
        return QV_DOWNLOAD_BAD_FILE;
    }
    return 0;
}

void LogCloudFile(const CloudServerInfo& server, const CloudFileInfo& file)
{
    LOG_INFO("%s", DescribeCloudFile(server, file).c_str());
    LOG_INFO("Session:%s, Ticket:%s, PermanentKey:%s, PermanentKeyMd5:%s, UserName:%s",
             Masked(file.Session).c_str(), Masked(file.Ticket).c_str(), Masked(file.PermanentKey).c_str(),
             Masked(file.PermanentKeyMd5).c_str(), Masked(file.UserName).c_str());
}

// None when the file's key is missing.
std::optional<CloudPlayParam> MakeCloudDownload(const CloudServerInfo& server, const CloudFileInfo& file)
{
    CloudPlayParam param = MakeCloudPlayParam(server, file, CloudRequestKind::Download);
    // These two concern a replay only.
    param.streamAuthType = 0;
    param.busType = 0;
    if (ResolveCloudKey(param, file.CloseKeyAuth) == KeyResolution::Missing)
        return std::nullopt;
    return param;
}

int ReportCoverResult(int index, int result)
{
    if (result != 0)
        SendHostMessage(index, QV_MSG_COVER_FAILED, GetSDKLastError());
    return result;
}
} // namespace

int CVantrelMgr::RequestCover(int index, const char* json,
                              int (CVantrel::*operation)(const LocalRecordDevInfo&), const char* name)
{
    return Forward(index, [&](CVantrel& session) {
        LocalRecordDevInfo request;
        if (ParserJsonLocalRecordDeviceInfo(json, request) != 0)
        {
            LOG_ERROR("设备信息解析失败");
            return -1;
        }
        return ReportCoverResult(index, Conclude(index, name, (session.*operation)(request)));
    });
}

int CVantrelMgr::GetlocalRecordCover(int index, const char* json)
{
    return RequestCover(index, json, &CVantrel::GetlocalRecordCover, "GetlocalRecordCover");
}

int CVantrelMgr::GetlocalRecordCoverEx(int index, const char* json)
{
    return RequestCover(index, json, &CVantrel::GetlocalRecordCoverEx, "GetlocalRecordCover");
}

int CVantrelMgr::LocalRecordCoverConnect(int index, const char* json)
{
    return RequestCover(index, json, &CVantrel::LocalRecordCoverConnect, "LocalRecordCoverConnect");
}

int CVantrelMgr::LocalRecordCoverDisconnect(int index)
{
    return Forward(index, [&](CVantrel& session) {
        return ReportCoverResult(
            index, Conclude(index, "LocalRecordCoverDisconnect", session.LocalRecordCoverDisconnect()));
    });
}

int CVantrelMgr::StartDownloadCloudFile(int index, const char* serverJson, const char* fileJson)
{
    const SessionRef session = Find(index, "GetDownloadFileObject failed. iIndex");
    if (!session)
        return -1;

    CloudServerInfo server;
    CloudFileInfo file;
    if (const int result = ParseCloudDescriptions(serverJson, fileJson, server, file); result != 0)
        return result;
    LogCloudFile(server, file);

    const std::optional<CloudPlayParam> param = MakeCloudDownload(server, file);
    if (!param)
        return QV_DOWNLOAD_NO_KEY;
    return session->StartDownloadCloudFileEx(*param, file.BeginTime.c_str(), file.EndTime.c_str());
}

int CVantrelMgr::StopDownloadCloudFile(int index)
{
    const SessionRef session = Find(index, "GetVantrelObject failed. iIndex");
    if (!session)
        return -1;
    session->StopDownloadCloudFile();
    return 0;
}

int CVantrelMgr::SetNextRecordInfo(int index, const char* clientId, int recordType, const char* recordJson,
                                   const char* serverJson, const char* startTime, const char* stopTime)
{
    const SessionRef session = Find(index);
    if (!session)
        return -1;
    LOG_INFO("ClientId:%s, RecordType:%d, StartTime:%s, StopTime:%s", Masked(clientId).c_str(), recordType,
             TextOrEmpty(startTime), TextOrEmpty(stopTime));

    // A recording whose key is missing is just not cached: its own play will report the key.
    std::optional<RecordSource> record;
    std::string channelKey;
    if (recordType == QV_RECORD_ON_DEVICE)
    {
        PreviewParamV17 param{.startTime = TextOrEmpty(startTime),
                              .stopTime = TextOrEmpty(stopTime),
                              .clientId = clientId,
                              .businessType = BusinessType::Playback};
        if (ParseDescriptions(recordJson, serverJson, param.device, param.server) != 0)
            return -1;
        if (ResolveDeviceKey(param.device) == KeyResolution::Missing)
            return 0;
        channelKey = FormatText("%s_%d", param.device.Serial.c_str(), static_cast<int>(param.device.Channel));
        record = std::move(param);
    }
    else if (recordType == QV_RECORD_IN_CLOUD)
    {
        CloudServerInfo server;
        CloudFileInfo file;
        if (ParseCloudDescriptions(serverJson, recordJson, server, file) != 0)
            return -1;
        record = MakeCloudDownload(server, file);
        if (!record)
            return 0;
        channelKey = file.CameraId;
    }

    return Conclude(
        index, "SetNextRecordInfo",
        session->SetNextRecordInfo(record, channelKey.substr(0, kMaxChannelKeyLength), startTime, stopTime));
}
