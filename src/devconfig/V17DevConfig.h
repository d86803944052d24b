#pragma once

#include "core/TaskDo.h"
#include "devconfig/DevFormatRecorder.h"
#include "devconfig/FormatRecords.h"
#include "devconfig/ProgressThread.h"
#include "devconfig/V17Command.h"
#include "devconfig/WorkerHolder.h"

// Sends commands to the current devices, through the cloud access client. The host's threads queue them, the
// task thread runs them one at a time, and the progress thread follows the formats. A message carries the
// operation id as its session.
class CV17DevConfig final : public CTask_Do
{
public:
    using Records = CFormatRecords<CDevFormatRecorder>;

    explicit CV17DevConfig(Records& records) : m_records(records) {}
    ~CV17DevConfig() override;

    // The operation id. No text is null; they are read only when the command runs.
    int PostConfigTask(const char* clientId, const char* parameterJson, const char* serverJson,
                       TaskType type);

    // Of the device's last format, also when that has failed; -1 when it has had none.
    int GetFormatProgress(const char* serial);

private:
    enum class PollResult
    {
        Good = 0, // also when there is no news
        Failed = -1,
        Hopeless = -2
    };

    // V17DevConfig.cpp
    void Task_Do(OperTask& task) override;
    // Reads the documents and gets the operation code. When it fails, it tells the host.
    static bool Prepare(const V17CommandKind& kind, V17Command& command);
    // The message and the report, with the last error.
    static void ReportFailure(const V17CommandKind& kind, const V17Command& command, int message,
                              const std::string& text);
    static std::string ReportDetailError(int eventId, const ServerAddr& server, const std::string& device,
                                         int error);

    // V17DevConfigFormat.cpp
    void FollowFormat(const V17Command& command);
    void PollFormats();
    // True when the format is to be given up.
    static bool PollFormat(const std::string& serial, CDevFormatRecorder& record);
    static PollResult DoGetFormatProgress(CDevFormatRecorder& record, int& progress);

    Records& m_records;
    CProgressThread m_progress{[this] { PollFormats(); }};
};

using CV17DevConfigMgr = CWorkerHolder<CV17DevConfig>;
