// Following a format that the device has accepted.
#include "devconfig/V17DevConfig.h"

#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/Text.h"
#include "units/CorvaUnitMgr.h"

namespace {
// Disk 0 is the first one, whatever its number. Null when there is no such disk.
const V17DiskStatus* FindDisk(std::span<const V17DiskStatus> disks, uint32_t number)
{
    for (const V17DiskStatus& disk : disks)
    {
        if (number == 0 || int64_t{LeadingInteger(FieldText(disk.number))} == number)
            return &disk;
    }
    return nullptr;
}

int DiskError(const V17DiskStatus& disk)
{
    switch (const int state = LeadingInteger(FieldText(disk.status)))
    {
    case CORVA_DISK_NORMAL:
    case CORVA_DISK_FORMATTING:
        return QV_ERROR_NONE;
    case CORVA_DISK_UNFORMATTED:
        LOG_INFO("未格式化");
        return QV_ERROR_DISK_UNFORMATTED;
    case CORVA_DISK_MEDIUM_ERROR:
        LOG_INFO("存储介质错");
        return QV_ERROR_DISK_MEDIUM;
    default:
        LOG_INFO("Format error. iDiskStatus:%d", state);
        return QV_ERROR_DISK_ABNORMAL;
    }
}
} // namespace

int CV17DevConfig::GetFormatProgress(const char* serial)
{
    const int progress = m_records.Progress(serial);
    if (!m_records.IsEmpty())
        m_progress.Start();
    return progress;
}

void CV17DevConfig::FollowFormat(const V17Command& command)
{
    const V17DevConfigTask& task = command.task;
    m_progress.Start();
    m_records.Replace(command.label,
                      {task.operationId, task.clientId, command.server, command.code, command.diskNumber});
    LOG_INFO("DevIndexCode:%s, %s", command.label.c_str(), "格式化命令发送成功，保存进度状态！");
}

void CV17DevConfig::PollFormats()
{
    Records::Map records = m_records.Copy();
    LOG_INFO("%s: %d", "正在格式化的设备数", static_cast<int>(records.size()));
    for (auto& [serial, record] : records)
    {
        if (m_progress.IsStopping())
        {
            LOG_INFO("m_bQuit == true 线程退出.");
            return;
        }

        if (record.needProgress())
            record.stop = PollFormat(serial, record);
        else if (record.status == CDevFormatRecorder::Done || std::exchange(record.stop, true))
            continue;
        else
            LOG_ERROR("格式化异常，上报错误");

        if (m_records.Update(serial, record) && record.stop)
        {
            SendHostMessage(record.operationId, QV_MSG_FORMAT_FAILED, record.lastErrorNo);
            SendHostMessage(record.operationId, QV_MSG_COMMAND_ERROR_REPORT, record.lastErrorNo,
                            record.lastErrorDetail);
        }
    }
}

bool CV17DevConfig::PollFormat(const std::string& serial, CDevFormatRecorder& record)
{
    int progress = 0;
    const PollResult result = DoGetFormatProgress(record, progress);
    LOG_INFO("needProgress = true, iret = %d", static_cast<int>(result));
    if (result == PollResult::Good)
    {
        record.NoteProgress(progress);
        return false;
    }

    const int error = GetSDKLastError();
    record.NoteFailure(error, ReportDetailError(QV_MSG_FORMAT_FAILED, record.server, serial, error));
    if (result == PollResult::Hopeless)
        LOG_ERROR("返回值-2，不再重试，直接上报异常");
    return result == PollResult::Hopeless;
}

// Leaves `progress` alone unless the device has told that of the record's disk.
CV17DevConfig::PollResult CV17DevConfig::DoGetFormatProgress(CDevFormatRecorder& record, int& progress)
{
    const auto fail = [](PollResult result, int error) {
        SetSDKLastError(error);
        return result;
    };
    if (record.clientId.empty())
        return fail(PollResult::Failed, QV_ERROR_BAD_ARGUMENT);

    std::vector<V17DiskStatus> disks(CORVA_MAX_DISKS);
    int count = 0;
    int told = 0;
    if (CCorvaUnitMgr::GetInstance().GetDevStorageStatus(record.clientId.c_str(), record.server, record.code,
                                                         disks.data(), &count, &told) < 0)
    {
        return GetSDKLastError() == QV_ERROR_CAS_DEVICE_UNAVAILABLE
                   ? fail(PollResult::Hopeless, QV_ERROR_DEVICE_UNAVAILABLE)
                   : PollResult::Good;
    }
    if (count == 0)
    {
        LOG_INFO("无存储盘");
        return fail(PollResult::Hopeless, QV_ERROR_NO_DISK);
    }

    disks.resize(std::clamp(count, 0, CORVA_MAX_DISKS));
    const V17DiskStatus* disk = FindDisk(disks, record.diskNumber);
    if (!disk)
        return PollResult::Good;
    if (const int error = DiskError(*disk))
        return fail(PollResult::Failed, error);
    progress = told;
    return PollResult::Good;
}
