// The host's requests to a download, and its tasks.
#include "record/DownloadSession.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/MessageCallBack.h"
#include "core/Text.h"
#include "units/CorvaUnitMgr.h"

namespace {
std::optional<std::string> OptionalText(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}
} // namespace

CDownloadSession::CDownloadSession(int index) : m_iIndex(index)
{
    Task_StartOrThrow();
}

CDownloadSession::~CDownloadSession()
{
    Interrupt();
    TaskQueue().ClearTask();
    Task_Stop();
    // A session whose start was refused has opened nothing, and its message could come once the slot serves
    // the next download.
    if (!m_begun)
        return;
    Guarded([&] { Task_StopDownload(); });
    Guarded([&] { Task_StopCloudDownload(); });
}

int CDownloadSession::StartDownload(const char* url, const char* credentials, const char* savePath,
                                    const char* body)
{
    if (!url || !savePath)
        return -1;
    HttpDownloadRequest request{url, OptionalText(credentials), savePath, OptionalText(body)};
    m_begun = true;
    TaskQueue().AddTask(std::make_unique<HttpDownloadRequest>(std::move(request)), TaskType::StartDownload);
    return 0;
}

int CDownloadSession::StartCloudDownload(const char* serverJson, const char* fileJson)
{
    if (IsEmpty(serverJson) || IsEmpty(fileJson))
        return Fail(QV_ERROR_BAD_ARGUMENT);
    std::optional<CloudFileRequest> request = ParseCloudFileRequest(serverJson, fileJson);
    if (!request)
        return -1;
    m_fromCloud = true;
    m_begun = true;
    TaskQueue().AddTask(std::make_unique<CloudFileRequest>(std::move(*request)),
                        TaskType::StartCloudDownload);
    return 0;
}

void CDownloadSession::StopDownload()
{
    CCorvaUnitMgr::GetInstance().setStopSend();
    Interrupt();
    TaskQueue().ClearTask();
    TaskQueue().AddTask(m_fromCloud ? TaskType::StopCloudDownload : TaskType::StopDownload);
}

void CDownloadSession::Interrupt()
{
    m_stopping = true;
    m_client.Interrupt();
}

void CDownloadSession::Task_Do(OperTask& task)
{
    switch (task.m_bTaskType)
    {
    case TaskType::StartDownload:
        return Task_StartDownload(task.Payload<HttpDownloadRequest>());
    case TaskType::StopDownload:
        return Task_StopDownload();
    case TaskType::StartCloudDownload:
        return Task_StartCloudDownload(task.Payload<CloudFileRequest>());
    case TaskType::StopCloudDownload:
        return Task_StopCloudDownload();
    default:
        return;
    }
}

void CDownloadSession::ReportStart(const std::string& text)
{
    WPX_Guard guard(&m_outputLock);
    if (!std::exchange(m_startReported, true))
        SendHostMessage(m_iIndex, QV_MSG_DOWNLOAD_STARTED, GetSDKLastError(), text);
}

void CDownloadSession::Report(int type, int error) const
{
    SendHostMessage(m_iIndex, type, error, m_strFileFlag);
}
