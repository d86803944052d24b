#pragma once

#include "core/TaskDo.h"
#include "devconfig/DevRemoteCfg.h"
#include "devconfig/FormatRecords.h"
#include "devconfig/ProgressThread.h"
#include "devconfig/WorkerHolder.h"

#include <string>

struct KestraConfigRequest
{
    int32_t operationId = 0;
    int32_t diskNumber = 0;
    std::string url;
    std::string xml;
};

struct KestraFormatRecord
{
    int32_t operationId = 0;
    std::string url;
    int32_t diskNumber = 0;
    int32_t progress = 0;
    bool polling = true; // until the format is done, or has failed
};

// Arms, disarms and formats the devices that speak the Kestra protocol. The host's threads queue the
// commands, the task thread sends them one at a time, and the progress thread follows the formats. A message
// carries the operation id as its session and the device index code as its text.
class CKestraConfig final : public CTask_Do
{
public:
    using Records = CFormatRecords<KestraFormatRecord>;

    explicit CKestraConfig(Records& records) : m_records(records) {}
    ~CKestraConfig() override;

    // The operation id, or -1 with QV_ERROR_BAD_ARGUMENT.
    int SetDevDefense(const char* url, const char* type, unsigned status);
    int FormatDisk(const char* url, int diskNumber);

    // Of the device's last format, whichever disk that was; -1 when it has had none.
    int GetFormatProgress(const char* url);

private:
    int Post(TaskType type, const char* url, std::string xml, int diskNumber = 0);
    void Task_Do(OperTask& task) override;
    static void TaskSetDefense(const KestraConfigRequest& request);
    void TaskFormatDisk(const KestraConfigRequest& request);

    // A KestraDiskResult.
    static int DoGetFormatProgress(const std::string& url, int diskNumber, KestraPasswordCheck check);
    void PollFormats();
    void PollFormat(const std::string& device, KestraFormatRecord record);

    Records& m_records;
    CProgressThread m_progress{[this] { PollFormats(); }};
};

using CKestraConfigMgr = CWorkerHolder<CKestraConfig>;
