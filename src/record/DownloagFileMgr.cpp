// The queue of a cache download, its tasks and its reports.
#include "record/DownloagFileMgr.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/Text.h"
#include "core/TimeText.h"
#include "record/CacheIndexMgr.h"

#include <cstdlib>

namespace {
constexpr uint32_t kModeFirstChoice = 1;
constexpr int64_t kIncompleteSeconds = 5; // a download that ends this far from its range's end
constexpr uint32_t kBytesPerKilobyte = 1024;

std::string RangeText(TimeRange range)
{
    return FormatText("%ld-%ld", range.begin, range.end);
}
} // namespace

CDownloagFileMgr::CDownloagFileMgr(int sessionIndex) : m_sessionIndex(sessionIndex)
{
    m_stream.SetBusinessType(BusinessType::Playback);
    m_stream.SetCostTimer(&m_costTimer);
    Task_StartOrThrow();
}

CDownloagFileMgr::~CDownloagFileMgr()
{
    {
        WPX_Guard guard(&m_requestLock);
        m_quitting = true;
    }
    Guarded([&] { StopDownload(); });
    Task_Stop();
    Guarded([&] { TaskStopDownload(); });
}

// The source's own times become the range's, since they are what the device or the cloud is asked for.
DownloadTask CDownloagFileMgr::MakeTask(RecordSource source, TimeRange range, DownloadFlag flag)
{
    auto* device = std::get_if<PreviewParamV17>(&source);
    auto* cloud = std::get_if<CloudPlayParam>(&source);
    (device ? device->startTime : cloud->beginTime) = ConvertTimeFormatReverse(range.begin);
    (device ? device->stopTime : cloud->endTime) = ConvertTimeFormatReverse(range.end);
    return {std::move(source), range.begin, range.end, flag};
}

void CDownloagFileMgr::StartDownloadList(DownloadFlag flag, const RecordSource& source,
                                         std::span<const TimeRange> ranges)
{
    WPX_Guard guard(&m_requestLock);
    for (const TimeRange range : ranges)
        m_waiting.Add(MakeTask(source, range, flag));
    QueueStart();
}

// One start at a time: a second would end the range that the first has just begun.
void CDownloagFileMgr::QueueStart()
{
    if (m_waiting.MarkStartPending())
        TaskQueue().AddTask(TaskType::StartRangeDownload);
}

void CDownloagFileMgr::StopDownload()
{
    WPX_Guard guard(&m_requestLock);
    m_userStop.Set();
    m_stream.setStopGetStream();
    TaskQueue().AddTask(TaskType::StopRangeDownload);
}

void CDownloagFileMgr::Task_Do(OperTask& task)
{
    // A start that was queued before the stop has closed the stopped stream already, and opened another.
    if (task.m_bTaskType == TaskType::StartRangeDownload)
        TaskStarDownload();
    else if (task.m_bTaskType == TaskType::StopRangeDownload && m_userStop.IsSet())
        TaskStopDownload();
}

void CDownloagFileMgr::TaskStarDownload()
{
    TaskStopDownload();

    std::optional<DownloadTask> task;
    {
        WPX_Guard guard(&m_requestLock);
        if (m_quitting)
            return;
        m_userStop.Reset();
        m_stream.SetExternalClose(false);
        m_waiting.ClearStartPending();
        task = m_waiting.Take();
    }
    if (!task)
    {
        LOG_INFO("No range waits to be downloaded");
        return;
    }
    {
        WPX_Guard guard(&m_dataLock);
        m_current = *task;
    }

    const TimeRange range{task->begin, task->end};
    LOG_INFO("Session %d downloads %s", m_sessionIndex, RangeText(range).c_str());
    m_costTimer.Clear();
    const bool started = task->Kind() == RecordKind::Device
                             ? StartDevDownload(std::get<PreviewParamV17>(task->source), range)
                             : StartCloudDownload(std::get<CloudPlayParam>(task->source), range);
    LOG_INFO("The download %s, steps:%s", started ? "runs" : "has not started", m_costTimer.ToJson().c_str());
    if (!started)
        QueueStart();
}

void CDownloagFileMgr::TaskStopDownload()
{
    m_stream.closeGetStream();

    WPX_Guard guard(&m_dataLock);
    m_pendingData.clear();
    m_pendingEnd = false;
    m_streamDone = false;
    if (m_cacheSession >= 0)
        DownloadOver();
}

void CDownloagFileMgr::BeginReport(StreamMethod method, DirectKind directKind, TimeRange range)
{
    m_statistics.Init(ReportKind::PlayBack);
    m_statistics.SetPlayBackId(m_reportId);
    m_statistics.SetPlayBackMethod(method, /*v17=*/true, directKind);
    m_statistics.SetPlayBackMode(kModeFirstChoice);
    m_statistics.PlayBackReport()->ReqDown = RangeText(range);
}

void CDownloagFileMgr::ReportFailure(int messageError)
{
    m_statistics.SetPlayBackRate(0);
    SendReport(ReportResult::Failure, GetSDKLastError(), messageError);
}

// Also ends the cache session, and before the report, so that the host finds the files complete.
void CDownloagFileMgr::DownloadOver()
{
    CacheIndexMgr& cache = CacheIndexMgr::GetInstance();
    const TimeRange cached = cache.GetCacheTimeRange(m_cacheSession);
    const bool switched = cache.IsCacheFileSwitched(m_cacheSession);
    m_statistics.SetPlayBackRate(GetDownSpeed());
    m_statistics.PlayBackReport()->Stream = RangeText(cached);

    if (cache.StopInputCache(std::exchange(m_cacheSession, -1)) != 0)
        return SendReport(ReportResult::Failure, QV_ERROR_FILE_WRITE, QV_ERROR_NONE);
    if (m_userStop.IsSet())
        return SendReport(ReportResult::Success, QV_ERROR_STOPPED, QV_ERROR_NONE);
    if (std::abs(cached.end - m_current.end) >= kIncompleteSeconds)
        return SendReport(ReportResult::Failure, QV_ERROR_DOWNLOAD_INCOMPLETE, QV_ERROR_NONE);

    LOG_INFO("download over request time %ld-%ld ,stream time %ld-%ld", m_current.begin, m_current.end,
             cached.begin, cached.end);
    const int lateStart = switched ? QV_ERROR_DOWNLOAD_SPLIT : QV_ERROR_DOWNLOAD_LATE_START;
    SendReport(ReportResult::Success, cached.begin > m_current.begin ? lateStart : QV_ERROR_NONE,
               QV_ERROR_NONE);
}

// In kilobytes a second.
uint32_t CDownloagFileMgr::GetDownSpeed() const
{
    const int64_t seconds = (WPX_Clock::now() - m_startTime) / 1s;
    if (seconds < 1)
        return 0;
    return CacheIndexMgr::GetInstance().GetCacheDataSize(m_cacheSession) / kBytesPerKilobyte / seconds;
}

void CDownloagFileMgr::SendReport(ReportResult result, int error, int messageError)
{
    m_statistics.SetPlayBackRet(result);
    m_statistics.SetPlayBackErr(error);
    m_statistics.PlayBackReport()->Comment = GetSDKLastErrorMsg();
    SendHostMessage(m_sessionIndex, QV_MSG_PLAYBACK_REPORT, messageError, m_statistics.GetPlayBackStatJson());
}
