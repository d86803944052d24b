// A playback that is served by the record cache.
#include "play/Vantrel.h"

#include "core/Log.h"
#include "core/Text.h"
#include "record/CacheIndexMgr.h"

namespace {
// Times are whole seconds, so two pieces that follow one another can lie this far apart.
constexpr int64_t kSeamSeconds = 1;
} // namespace

int CVantrel::SetNextRecordInfo(const std::optional<RecordSource>& record, const std::string& channelKey,
                                const char* beginTime, const char* endTime)
{
    WPX_Guard guard(&m_CacheLock);
    if (m_iBusinessType != BusinessType::CachePlayback)
    {
        LOG_INFO("不在进行缓存，SetNextRecordInfo接口返回");
        return -1;
    }
    const TimeRange wanted{ConvertTimeFormat(beginTime), ConvertTimeFormat(endTime)};
    const int64_t seconds = wanted.end - wanted.begin;
    if (seconds < CacheIndexMgr::kShortestPieceSeconds)
    {
        LOG_INFO("录像时间小于30s,不走缓存机制, SetNextRecordInfo接口返回");
        return -1;
    }
    if (!record)
        return -1;

    std::vector<FileIdxRecord> pieces;
    CacheIndexMgr::GetInstance().SearchCacheRecord(channelKey, wanted, pieces);
    if (seconds > CacheIndexMgr::kShortestPieceSeconds)
    {
        LOG_INFO("请求的录像大于30s,去除小于30s的缓存文件");
        CacheIndexMgr::RemoveCacheFile(pieces);
    }
    LOG_INFO("Record File[%d] recordFile:%s-%s", 0, TextOrEmpty(beginTime), TextOrEmpty(endTime));
    const std::vector<TimeRange> missing = GetDownloadList(wanted, pieces);

    if (!m_pDownloadMgr)
        m_pDownloadMgr = std::make_unique<CDownloagFileMgr>(m_iPlayID);
    if (missing.empty())
    {
        LOG_INFO("没有需要下载的录像");
        return 0;
    }
    LOG_INFO("%s: %zu, First:%ld-%ld", "Ranges to download", missing.size(), missing.front().begin,
             missing.front().end);
    m_pDownloadMgr->SetReportId(static_cast<uint32_t>(m_llPlayStartSec));
    m_pDownloadMgr->StartDownloadList(DownloadFlag::CachePlayback, *record, missing);
    return 0;
}

// The pieces overlap the wanted range, and come in the order of their starts.
std::vector<TimeRange> CVantrel::GetDownloadList(TimeRange wanted, const std::vector<FileIdxRecord>& pieces)
{
    std::vector<TimeRange> missing;
    int64_t cursor = wanted.begin;
    for (size_t index = 0; index < pieces.size(); ++index)
    {
        const FileIdxRecord& piece = pieces[index];
        LOG_INFO("Cache File[%zu] fileNo:%u fileName:%s vtFileRecord:%u-%u", index, piece.fileNo,
                 piece.fileName, piece.startTime, piece.endTime);
        if (piece.startTime - cursor > kSeamSeconds)
        {
            LOG_INFO("Need to download file[%zu] download file: %ld-%u", index, cursor, piece.startTime);
            missing.push_back({cursor, piece.startTime});
        }
        cursor = piece.endTime;
    }
    if (wanted.end - cursor > kSeamSeconds)
    {
        LOG_INFO("Need to download file: %ld-%ld", cursor, wanted.end);
        missing.push_back({cursor, wanted.end});
    }
    return missing;
}

int CVantrel::StartCacheRecord(const char* path)
{
    if (m_Mergix.InitMergix() != 0)
        return -1;
    const int64_t begin = GetOSDTimeT();
    m_Recorder.SetStartTime(begin);
    m_Mergix.SetParam(m_strCacheKey, begin, path);
    return 0;
}

int CVantrel::StopCacheRecord()
{
    const int64_t end = GetOSDTimeT();
    m_Recorder.SetEndTime(end);
    if (m_Mergix.GenerateRecord(end) == 0)
        return 0;
    LOG_ERROR("GenerateRecord ERROR");
    return -1;
}

void CVantrel::ReleaseDownloadMgr()
{
    std::unique_ptr<CDownloagFileMgr> manager;
    {
        // The cache playback ends in the same step, or a late request would start a download that outlives
        // it.
        WPX_Guard guard(&m_CacheLock);
        manager = std::move(m_pDownloadMgr);
        if (m_iBusinessType == BusinessType::CachePlayback)
            m_iBusinessType = BusinessType::Preview;
    }
    if (!manager)
        return;
    manager.reset();
    LOG_INFO("Session: %d, the download stream object is released", m_iPlayID);
}
