// The road of a cache download's stream into the cache, and what follows its end.
#include "record/DownloagFileMgr.h"

#include "core/Log.h"
#include "core/TimeText.h"
#include "record/CacheIndexMgr.h"

namespace {
constexpr int64_t kShortestRemainderSeconds = 6;
} // namespace

void CDownloagFileMgr::DownloadDataCallBack(const StreamPacket& packet, void* manager)
{
    auto& self = *static_cast<CDownloagFileMgr*>(manager);
    WPX_Guard guard(&self.m_dataLock);
    const bool caching = self.m_cacheSession >= 0;
    if (packet.status == StreamStatus::Data && packet.dataType == QV_DATA_STREAM)
    {
        if (caching)
            self.CacheData(packet.data);
        else
            self.m_pendingData.emplace_back(packet.data.begin(), packet.data.end());
    }
    else if (packet.status == StreamStatus::EndMark || packet.status == StreamStatus::FinalEndMark)
    {
        if (caching)
            self.OnStreamEnd();
        else
            self.m_pendingEnd = true;
    }
}

bool CDownloagFileMgr::BeginCaching(int cacheSession)
{
    if (cacheSession < 0)
        return false;
    LOG_INFO("Session %d caches through cache session %d", m_sessionIndex, cacheSession);

    WPX_Guard guard(&m_dataLock);
    m_cacheSession = cacheSession;
    CacheIndexMgr::GetInstance().SetSessionStartTime(cacheSession, m_current.begin);
    m_startTime = WPX_Clock::now();
    for (const PendingDataBlock& block : std::exchange(m_pendingData, {}))
        CacheData(block);
    if (m_pendingEnd)
        OnStreamEnd();
    return true;
}

void CDownloagFileMgr::CacheData(std::span<const uint8_t> data)
{
    if (m_streamDone || m_userStop.IsSet())
        return;
    CacheIndexMgr& cache = CacheIndexMgr::GetInstance();
    if (cache.InputStreamData(m_cacheSession, data) == CacheIndexMgr::InputResult::Broken)
    {
        m_streamDone = true;
        return QueueStart();
    }

    const auto* task = std::get_if<PreviewParamV17>(&m_current.source);
    if (!task || task->device.VtduTimeLimit < 1 || m_stream.GetViaStreamer() != StreamMethod::Relay)
        return;
    if (const TimeRange cached = cache.GetCacheTimeRange(m_cacheSession);
        cached.end - cached.begin > task->device.VtduTimeLimit)
        StopDownload();
}

void CDownloagFileMgr::OnStreamEnd()
{
    if (std::exchange(m_streamDone, true) || m_userStop.IsSet())
        return;

    // A stream that has brought nothing of its range would bring nothing the next time either.
    const TimeRange cached = CacheIndexMgr::GetInstance().GetCacheTimeRange(m_cacheSession);
    if (!IsDownloadOver(cached) && cached.end > m_current.begin)
        RequeueRemainder({cached.end, m_current.end});
    QueueStart();
}

bool CDownloagFileMgr::IsDownloadOver(TimeRange cached) const
{
    if (m_current.end - cached.end < kShortestRemainderSeconds)
        return true;
    const int64_t requestStart = CacheIndexMgr::GetInstance().GetSessionStartTime(m_cacheSession);
    LOG_INFO("The download has ended early: request %s-%s, stream %s-%s",
             ConvertTimeFormatReverse(requestStart).c_str(), ConvertTimeFormatReverse(m_current.end).c_str(),
             ConvertTimeFormatReverse(cached.begin).c_str(), ConvertTimeFormatReverse(cached.end).c_str());
    return false;
}

void CDownloagFileMgr::RequeueRemainder(TimeRange remainder)
{
    m_waiting.AddFirst(MakeTask(m_current.source, remainder, m_current.flag));
}
