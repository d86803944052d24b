#include "devconfig/KestraConfig.h"

#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/SequenceCounter.h"
#include "core/Text.h"
#include "devconfig/KestraMessage.h"
#include "devconfig/KestraUrl.h"

namespace {
constexpr size_t kLongestUrl = 255;

bool IsAcceptedUrl(const char* url)
{
    return !IsEmpty(url) && strlen(url) <= kLongestUrl &&
           DeviceIndexCode(url).size() <= KestraUrl::kLongestSerial;
}

bool Send(const KestraConfigRequest& request)
{
    return CDevRemoteCfg().KestraConfig(request.url.c_str(), request.xml, {}, KestraPasswordCheck::On) == 0;
}

void Report(const KestraConfigRequest& request, int message, int error)
{
    SendHostMessage(request.operationId, message, error, DeviceIndexCode(request.url));
}

// The error with which a format of such a disk is refused, if it is.
int FormatObstacle(int disk)
{
    if (disk >= 0 && disk <= KESTRA_FORMAT_COMPLETE)
    {
        LOG_INFO("SD卡状态：正在格式化");
        return QV_ERROR_DISK_FORMATTING;
    }
    if (disk == KESTRA_DISK_MISSING)
    {
        LOG_INFO("SD卡状态：无存储卡");
        return QV_ERROR_NO_DISK;
    }
    if (disk == KESTRA_DISK_NORMAL)
        LOG_INFO("SD卡状态：正常");
    else if (disk == KESTRA_DISK_MEDIUM_ERROR)
        LOG_INFO("SD卡状态：存储介质错");
    else if (disk == KESTRA_DISK_UNFORMATTED)
        LOG_INFO("SD卡状态：未格式化");
    return QV_ERROR_NONE;
}

// The message with which such a disk ends a format that runs, if it does.
std::optional<int> FormatFailure(int disk)
{
    switch (disk)
    {
    case KESTRA_DISK_MEDIUM_ERROR:
        return QV_MSG_FORMAT_MEDIUM_ERROR;
    case KESTRA_DISK_MISSING:
        return QV_MSG_FORMAT_REFUSED;
    case KESTRA_DISK_ABNORMAL:
        return QV_MSG_FORMAT_FAILED;
    default:
        return std::nullopt;
    }
}
} // namespace

CKestraConfig::~CKestraConfig()
{
    TaskQueue().ClearTask();
    m_progress.Stop();
    Task_Stop();
}

int CKestraConfig::SetDevDefense(const char* url, const char* type, unsigned status)
{
    if (!IsAcceptedUrl(url) || IsEmpty(type))
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Post(TaskType::DevDefence, url, DefenceCommand(type, status));
}

int CKestraConfig::FormatDisk(const char* url, int diskNumber)
{
    if (!IsAcceptedUrl(url) || diskNumber < 0)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Post(TaskType::FormatDisk, url, FormatCommand(diskNumber), diskNumber);
}

int CKestraConfig::GetFormatProgress(const char* url)
{
    if (!IsAcceptedUrl(url))
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return m_progress.Start() ? m_records.Progress(DeviceIndexCode(url)) : -1;
}

int CKestraConfig::Post(TaskType type, const char* url, std::string xml, int diskNumber)
{
    const int32_t operationId = CSequenceCounter::GetInstance().Next();
    TaskQueue().AddTask(std::make_unique<KestraConfigRequest>(
                            KestraConfigRequest{operationId, diskNumber, url, std::move(xml)}),
                        type);
    return operationId;
}

void CKestraConfig::Task_Do(OperTask& task)
{
    if (task.m_bTaskType == TaskType::DevDefence)
        TaskSetDefense(task.Payload<KestraConfigRequest>());
    else if (task.m_bTaskType == TaskType::FormatDisk)
        TaskFormatDisk(task.Payload<KestraConfigRequest>());
}

void CKestraConfig::TaskSetDefense(const KestraConfigRequest& request)
{
    if (!Send(request))
        return Report(request, QV_MSG_DEFENCE_FAILED, GetSDKLastError());
    Report(request, QV_MSG_DEFENCE_DONE, QV_ERROR_NONE);
}

void CKestraConfig::TaskFormatDisk(const KestraConfigRequest& request)
{
    if (const int obstacle =
            FormatObstacle(DoGetFormatProgress(request.url, request.diskNumber, KestraPasswordCheck::On)))
        return Report(request, QV_MSG_FORMAT_REFUSED, obstacle);
    if (!Send(request))
        return Report(request, QV_MSG_FORMAT_FAILED, GetSDKLastError());

    const std::string device = DeviceIndexCode(request.url);
    m_progress.Start();
    m_records.Replace(device, {request.operationId, request.url, request.diskNumber});
    LOG_INFO("DevIndexCode:%s, %s", device.c_str(), "格式化命令发送成功，保存进度状态！");
    Report(request, QV_MSG_FORMAT_STARTED, QV_ERROR_NONE);
}

int CKestraConfig::DoGetFormatProgress(const std::string& url, int diskNumber, KestraPasswordCheck check)
{
    std::vector<char> reply(CDevRemoteCfg::kAnswerSize);
    if (CDevRemoteCfg().KestraConfig(url.c_str(), DiskStatusQuery(), reply, check) == 0)
        return ReadDiskStatus(FieldText(reply), diskNumber);

    const int error = GetSDKLastError();
    const bool final = error == QV_ERROR_PASSWORD_REFUSED || error == QV_ERROR_DEVICE_UNAVAILABLE;
    return final ? KESTRA_DISK_ABNORMAL : KESTRA_DISK_UNKNOWN;
}

void CKestraConfig::PollFormats()
{
    for (const auto& [device, record] : m_records.Copy())
    {
        if (m_progress.IsStopping())
            return;
        if (record.polling)
            PollFormat(device, record);
    }
}

void CKestraConfig::PollFormat(const std::string& device, KestraFormatRecord record)
{
    const int disk = DoGetFormatProgress(record.url, record.diskNumber, KestraPasswordCheck::Off);
    const std::optional<int> failure = FormatFailure(disk);
    if (disk == KESTRA_DISK_ABNORMAL)
        LOG_ERROR("DevIndexCode:%s, Format abnormal, iRet:%d.", device.c_str(), disk);
    else
        LOG_INFO("DevIndexCode:%s FormatProgress:%d", device.c_str(), disk);
    if (disk <= 0 && !failure)
        return;

    record.progress = failure ? 0 : disk;
    record.polling = !failure && disk < KESTRA_FORMAT_COMPLETE;
    if (m_records.Update(device, record) && failure)
        SendHostMessage(record.operationId, *failure, GetSDKLastError(), device);
}
