// Downloading a file in cloud storage into the host's data callback. Each request starts one range: the
// oldest that waits.
#include "play/Vantrel.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/TimePrint.h"

namespace {
constexpr int kOpenTries = 3;
}

int CVantrel::StartDownloadCloudFileEx(const CloudPlayParam& param, const char* beginTime,
                                       const char* endTime)
{
    if (!beginTime || !endTime)
        return -1;
    WPX_Guard guard(&m_RequestLock);
    m_DownloadRanges.Add(
        {param, ConvertTimeFormat(beginTime), ConvertTimeFormat(endTime), DownloadFlag::CloudFile});
    if (m_DownloadRanges.MarkStartPending())
        TaskQueue().AddTask(TaskType::DownloadRange);
    return 0;
}

int CVantrel::StopDownloadCloudFile()
{
    WPX_Guard guard(&m_RequestLock);
    m_bDownloadStopping = true;
    m_StreamTrans.SetExternalClose(true);
    m_StopRequested.NotifyAll();
    TaskQueue().AddTask(TaskType::StopRangeDownload);
    return 0;
}

void CVantrel::TaskStartDownloadCloudFile()
{
    std::optional<DownloadTask> range;
    {
        WPX_Guard guard(&m_RequestLock);
        range = m_DownloadRanges.Take();
        m_DownloadRanges.ClearStartPending();
    }

    // A range with an offset moves the running download, and so needs its stream.
    const auto* param = range ? std::get_if<CloudPlayParam>(&range->source) : nullptr;
    if (!param || param->offset.empty() || !m_bDownloading)
        CloseDownload();
    LOG_INFO("TaskStopDownload");
    NotifyAlways(QV_MSG_DOWNLOAD_STOPPED);

    if (!param)
    {
        LOG_ERROR("download task is NULL");
        return;
    }
    LOG_INFO("Serial:%s, start download time:%s, download end time:%s", param->serial.c_str(),
             ConvertTimeFormatReverse(range->begin).c_str(), ConvertTimeFormatReverse(range->end).c_str());
    StartCloudDownloadEx(*param);
}

void CVantrel::StartCloudDownloadEx(const CloudPlayParam& param)
{
    if (!param.offset.empty())
    {
        if (SeekCloudStream(param.offset) == 0)
            AwaitCloudSeek();
        return;
    }

    const CTimePrint timer("get cloud stream time cost");
    m_bDownloading = true;
    for (int tries = 0; tries < kOpenTries && !IsDownloadStopped(); ++tries)
    {
        m_DownloadEnds.Hold();
        if (!StartGetCloudStreamEx(param))
            continue;
        LOG_INFO("get cloud stream success");
        NotifyAlways(QV_MSG_DOWNLOAD_STARTED);
        for (int ends = m_DownloadEnds.Release(); ends > 0; --ends)
            NotifyAlways(QV_MSG_DOWNLOAD_ENDED);
        return;
    }
    m_bDownloading = false;
    if (IsDownloadStopped())
        return;
    LOG_ERROR("get cloud stream failed!!!!!!!! error:%d", GetSDKLastError());
    NotifyAlways(QV_MSG_DOWNLOAD_FAILED);
}

bool CVantrel::StartGetCloudStreamEx(const CloudPlayParam& param)
{
    {
        WPX_Guard guard(&m_RequestLock);
        m_StreamTrans.SetExternalClose(IsDownloadStopped());
    }
    const std::string sessionId = SessionId();
    m_StreamTrans.SetViaStreamer(StreamMethod::Cloud);
    m_StreamTrans.SetBusinessType(BusinessType::Playback); // for its end marks
    m_StreamTrans.SetSessionInfo(m_iPlayID, sessionId);
    LOG_INFO("SessionId:%s, Serial:%s", sessionId.c_str(), param.serial.c_str());

    StreamHeader header;
    if (m_StreamTrans.Open_Cloud(param, &DownloadDataCallBack, header, this) == 0)
        return true;
    LOG_ERROR("Open_Cloud failed");
    return false;
}

void CVantrel::CloseDownload()
{
    m_StreamTrans.SetExternalClose(true);
    AbandonStream();
}

void CVantrel::TaskStopDownload()
{
    CloseDownload();
    m_DownloadRanges.ClearStartPending();
    m_bDownloadStopping = false;
    LOG_INFO("TaskStopDownload");
    NotifyAlways(QV_MSG_DOWNLOAD_STOPPED);
}
