#pragma once

#include "params/DownloadTask.h"
#include "record/CacheIndexFile.h"
#include "units/ParsivoUnit.h"
#include "units/StreamConvert.h"

#include <wpx.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

// The process-wide cache of recorded video: numbered files in one folder, and an index of what each holds.
// The index lives in memory and starts empty. Its file mirrors it, and is never read.
//
// Any thread may call any operation, but the calls about one cache session come one at a time. The two locks
// are never held together.
class CacheIndexMgr
{
public:
    // Shorter pieces are not worth a file of their own.
    static constexpr int64_t kShortestPieceSeconds = 30;

    enum class InputResult
    {
        Taken,
        Dropped, // the session goes on
        Broken,  // its file cannot be written; it takes nothing more
    };

    static CacheIndexMgr& GetInstance() { return WPX_Immortal<CacheIndexMgr>(); }

    // The cache is "cache" under this folder; until one is set, nothing can be cached. -1 for no folder, or
    // one that cannot be created.
    int SetIndexFilePath(const char* folder);

    // The channel's pieces that overlap the range, by their start. -1 for an empty key or range.
    int SearchCacheRecord(const std::string& channelKey, TimeRange range,
                          std::vector<FileIdxRecord>& pieces) const;
    // Takes the short pieces off the list, not out of the cache.
    static void RemoveCacheFile(std::vector<FileIdxRecord>& pieces);

    // A cache session writes one stream, and moves to a further file where the stream leaps in time; where
    // that file cannot be made, the one that it writes goes on.
    // The start returns its id, or -1 with the last error set. `header` is the stream's 40 bytes.
    int StartInputCache(const std::string& channelKey, bool encrypted, const std::string& key,
                        const uint8_t* header);
    InputResult InputStreamData(int sessionId, std::span<const uint8_t> data);
    // -1 when the session's files are not sound; no search finds them then.
    int StopInputCache(int sessionId);

    // About the file that the session writes now; 0 or false for an id that is not in use.
    TimeRange GetCacheTimeRange(int sessionId) const;
    uint32_t GetCacheDataSize(int sessionId) const;
    bool IsCacheFileSwitched(int sessionId) const;

    void SetSessionStartTime(int sessionId, int64_t seconds);
    int64_t GetSessionStartTime(int sessionId) const;

private:
    struct CacheSession
    {
        std::vector<uint32_t> fileNos; // it writes the last
        int64_t requestStart = 0;
        CStreamConvert converter;
        ParsivoUnit::Handle analyzer;
        bool broken = false;
    };

    // CacheIndexMgr.cpp
    static std::string MakeCacheFileName(uint32_t fileNo);
    std::string MakeCacheFilePath(uint32_t fileNo) const;
    bool EnoughSpace() const REQUIRES(m_indexLock);
    uint32_t TotalCacheSize() const REQUIRES(m_indexLock);
    std::optional<uint32_t> FindOldestClosedFile() const REQUIRES(m_indexLock);
    // The number stays reserved until one of the next two is called with it.
    std::optional<uint32_t> FindNextFileNo();
    void EnterRecord(uint32_t fileNo, std::string_view channelKey);
    void ReleaseFileNo(uint32_t fileNo);
    FileIdxRecord GetRecord(uint32_t fileNo) const;
    int WriteIndexFile() const;

    // CacheIndexMgrSessions.cpp
    static uint32_t ConvertTime(const QORANA_PacketInfo& packet);
    std::shared_ptr<CacheSession> FindSession(int sessionId) const;
    FileIdxRecord CurrentRecord(int sessionId) const;
    int OpenSession(CacheSession& session, bool encrypted, const std::string& key,
                    const uint8_t* header) const;
    InputResult TakePacket(CacheSession& session, const QORANA_PacketInfo& packet, uint32_t& uncountedBytes);
    InputResult SwitchFile(CacheSession& session, std::string_view channelKey);
    void NoteFrame(uint32_t fileNo, const QORANA_PacketInfo& packet, uint32_t time, uint32_t bytes);

    mutable WPX_Mutex m_indexLock;
    std::string m_folder GUARDED_BY(m_indexLock); // with its closing separator
    std::map<uint32_t, FileIdxRecord> m_index GUARDED_BY(m_indexLock);
    std::set<uint32_t> m_reserved GUARDED_BY(m_indexLock);
    mutable bool m_indexFileFailed GUARDED_BY(m_indexLock) = false; // keeps the log to one line

    mutable WPX_Mutex m_sessionLock;
    std::map<int, std::shared_ptr<CacheSession>> m_sessions GUARDED_BY(m_sessionLock);
    int m_nextSessionId GUARDED_BY(m_sessionLock) = 0;
};
