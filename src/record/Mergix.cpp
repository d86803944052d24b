#include "record/Mergix.h"

#include "core/Log.h"
#include "record/CacheIndexMgr.h"
#include "units/LibPaths.h"
#include "units/MergixUnitMgr.h"

int CMergix::InitMergix()
{
    WPX_Guard guard(&m_lock);
    if (m_handle)
        return 0;

    CMergixUnitMgr& editor = CMergixUnitMgr::GetInstance();
    if (!editor.LoadMergixUnitLib(GetMergixLibPath().c_str()))
    {
        LOG_ERROR("LoadMergixUnitLib failed");
        return -1;
    }
    m_handle = editor.CreateHandle();
    if (!m_handle)
    {
        LOG_ERROR("CreateHandle failed");
        return -1;
    }
    m_range = {};
    m_targetFile.clear();
    m_channelKey.clear();
    return 0;
}

void CMergix::SetParam(const std::string& channelKey, int64_t beginTime, const std::string& targetFile)
{
    WPX_Guard guard(&m_lock);
    m_channelKey = channelKey;
    m_range.begin = beginTime;
    m_targetFile = targetFile;
}

int CMergix::GenerateRecord(int64_t endTime)
{
    WPX_Guard guard(&m_lock);
    if (m_range.begin < 1 || endTime <= m_range.begin)
    {
        LOG_ERROR("%s:%ld, %s:%ld, %s:%d", "begin", m_range.begin, "end", endTime, "merging", false);
        return -1;
    }
    m_range.end = endTime;

    std::vector<FileIdxRecord> pieces;
    if (GetCacheRecord(m_channelKey, m_range, pieces) != 0)
        LOG_ERROR("%s. chan:%s [%ld-%ld]", "GetCacheRecord failed", m_channelKey.c_str(), m_range.begin,
                  endTime);
    else
        LOG_ERROR("%zu pieces are not merged into %s", pieces.size(), m_targetFile.c_str());
    return -1;
}

int CMergix::GetCacheRecord(const std::string& channelKey, TimeRange range,
                            std::vector<FileIdxRecord>& pieces)
{
    if (CacheIndexMgr::GetInstance().SearchCacheRecord(channelKey, range, pieces) != 0)
    {
        LOG_ERROR("%s, szChan: %s iStartTime:%ld iStopTime:%ld", "SearchCacheRecord failed",
                  channelKey.c_str(), range.begin, range.end);
        return -1;
    }
    return pieces.empty() ? -1 : 0;
}

void CMergix::Release()
{
    WPX_Guard guard(&m_lock);
    if (!m_handle)
        return;
    CMergixUnitMgr& editor = CMergixUnitMgr::GetInstance();
    editor.Stop(m_handle);
    editor.DestroyHandle(std::exchange(m_handle, nullptr));
}
