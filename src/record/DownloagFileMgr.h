#pragma once

#include "core/TaskDo.h"
#include "params/DownloadTask.h"
#include "record/DownloadRanges.h"
#include "stream/StatisticsMgr.h"
#include "stream/StreamTrans.h"

#include <wpx.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Downloads ranges of recordings into the record cache for one play session, one after another, and reports
// each with QV_MSG_PLAYBACK_REPORT.
//
// The task thread opens and closes the streams and makes the reports; the transport's thread fills the cache.
// Lock order: m_dataLock -> m_requestLock. Neither is held while a stream is opened or closed.
class CDownloagFileMgr : public CTask_Do
{
public:
    explicit CDownloagFileMgr(int sessionIndex);
    // Stops and reports the running download, and drops the ranges that wait.
    ~CDownloagFileMgr() override;

    void SetReportId(uint32_t id) { m_reportId = id; }

    // Ends the running download, whose rest is not fetched, and goes on with the ranges that wait.
    void StartDownloadList(DownloadFlag flag, const RecordSource& source, std::span<const TimeRange> ranges);
    // The ranges that wait stay, until the next list comes. Never blocks.
    void StopDownload();

private:
    using PendingDataBlock = std::vector<uint8_t>;

    // DownloagFileMgr.cpp
    static DownloadTask MakeTask(RecordSource source, TimeRange range, DownloadFlag flag);
    void QueueStart();
    void Task_Do(OperTask& task) override;
    void TaskStarDownload();
    void TaskStopDownload();
    void BeginReport(StreamMethod method, DirectKind directKind, TimeRange range);
    void ReportFailure(int messageError);
    void DownloadOver() REQUIRES(m_dataLock);
    uint32_t GetDownSpeed() const REQUIRES(m_dataLock);
    void SendReport(ReportResult result, int error, int messageError);

    // DownloagFileMgrOpen.cpp. These return true when the download runs.
    StreamMethod GetVersionTypeEx(PreviewParamV17& task) const;
    bool StartDevDownload(PreviewParamV17& task, TimeRange range);
    bool StartGetStream(const PreviewParamV17& task, StreamMethod method, TimeRange range);
    bool OpenDeviceStream(const PreviewParamV17& task, StreamMethod method, StreamHeader& header);
    bool StartCloudDownload(const CloudPlayParam& param, TimeRange range);
    bool StartGetCloudStream(const CloudPlayParam& param, TimeRange range);
    template <class Attempt>
    bool TryToStart(Attempt attempt);

    // DownloagFileMgrData.cpp
    static void DownloadDataCallBack(const StreamPacket& packet, void* manager);
    bool BeginCaching(int cacheSession);
    void CacheData(std::span<const uint8_t> data) REQUIRES(m_dataLock);
    void OnStreamEnd() REQUIRES(m_dataLock);
    bool IsDownloadOver(TimeRange cached) const REQUIRES(m_dataLock);
    void RequeueRemainder(TimeRange remainder) REQUIRES(m_dataLock);

    const int m_sessionIndex;
    std::atomic<uint32_t> m_reportId = 0;

    // Makes a list and the start that it queues one step, and a stop and its flags another.
    WPX_Mutex m_requestLock;
    CDownloadRanges m_waiting;
    bool m_quitting GUARDED_BY(m_requestLock) = false;
    WPX_Event m_userStop; // set from a stop until the next range starts

    WPX_Mutex m_dataLock;
    DownloadTask m_current GUARDED_BY(m_dataLock);
    int m_cacheSession GUARDED_BY(m_dataLock) = -1;
    WPX_Clock::time_point m_startTime GUARDED_BY(m_dataLock);
    // What the stream has brought before its cache session was open. It can even have ended by then.
    std::vector<PendingDataBlock> m_pendingData GUARDED_BY(m_dataLock);
    bool m_pendingEnd GUARDED_BY(m_dataLock) = false;
    bool m_streamDone GUARDED_BY(m_dataLock) = false; // the task that closes it is queued

    CStatisticsMgr m_statistics; // the task thread's
    CCostTimer m_costTimer;
    CStreamTrans m_stream;
};
