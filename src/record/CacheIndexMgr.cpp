// The index of the record cache: its records, the choice of a file, and the index file.
#include "record/CacheIndexMgr.h"

#include "core/Files.h"
#include "core/Log.h"
#include "core/Text.h"

#include <system.h>

#include <algorithm>

namespace {
constexpr char kIndexFileName[] = "Index00.bin";
constexpr uint64_t kLeastFreeSpace = 1 << 30;
constexpr uint32_t kLargestCache = 1 << 30;

template <class Record>
void AppendBytes(std::string& bytes, const Record& record)
{
    bytes.append(reinterpret_cast<const char*>(&record), sizeof(record));
}
} // namespace

int CacheIndexMgr::SetIndexFilePath(const char* folder)
{
    if (IsEmpty(folder))
        return -1;
    WPX_Guard guard(&m_indexLock);
    m_folder = std::string(folder) + "/cache/";
    if (MakeDirectories(m_folder) == 0)
        return 0;
    LOG_ERROR("The cache folder %s cannot be created", m_folder.c_str());
    return -1;
}

int CacheIndexMgr::SearchCacheRecord(const std::string& channelKey, TimeRange range,
                                     std::vector<FileIdxRecord>& pieces) const
{
    if (channelKey.empty() || range.begin >= range.end)
    {
        LOG_ERROR("chan:%s start:%ld end:%ld", channelKey.c_str(), range.begin, range.end);
        return -1;
    }

    pieces.clear();
    WPX_Guard guard(&m_indexLock);
    for (const auto& [fileNo, record] : m_index)
    {
        if (FieldText(record.chan) != channelKey || range.begin >= record.endTime ||
            range.end < record.startTime)
            continue;
        LOG_INFO("Found %s, %u-%u", record.fileName, record.startTime, record.endTime);
        pieces.push_back(record);
    }
    std::ranges::stable_sort(pieces, {}, &FileIdxRecord::startTime);
    return 0;
}

void CacheIndexMgr::RemoveCacheFile(std::vector<FileIdxRecord>& pieces)
{
    std::erase_if(pieces, [](const FileIdxRecord& piece) {
        const bool isShort = int64_t{piece.endTime} - piece.startTime < kShortestPieceSeconds;
        if (isShort)
            LOG_INFO("Passing over %s, %u-%u", piece.fileName, piece.startTime, piece.endTime);
        return isShort;
    });
}

std::string CacheIndexMgr::MakeCacheFileName(uint32_t fileNo)
{
    return FormatText("cache_%d.mp4", static_cast<int>(fileNo));
}

std::string CacheIndexMgr::MakeCacheFilePath(uint32_t fileNo) const
{
    WPX_Guard guard(&m_indexLock);
    return m_folder + MakeCacheFileName(fileNo);
}

bool CacheIndexMgr::EnoughSpace() const
{
    if (m_folder.empty() || GetDiskFreeSpaceExA(m_folder).value_or(0) <= kLeastFreeSpace)
    {
        LOG_ERROR("No room for the cache in the folder \"%s\"", m_folder.c_str());
        return false;
    }
    const uint32_t total = TotalCacheSize();
    if (total > kLargestCache)
        LOG_INFO("The cache holds %u bytes, its limit is %u", total, kLargestCache);
    return total <= kLargestCache;
}

uint32_t CacheIndexMgr::TotalCacheSize() const
{
    uint32_t total = 0;
    for (const auto& [fileNo, record] : m_index)
        total += record.fileSize;
    return total;
}

std::optional<uint32_t> CacheIndexMgr::FindOldestClosedFile() const
{
    std::optional<uint32_t> oldest;
    int64_t oldestTime = WPX_TimeNowSeconds();
    for (const auto& [fileNo, record] : m_index)
    {
        if (record.state != CacheFileState::Closed || record.creationTime >= oldestTime ||
            m_reserved.contains(fileNo))
            continue;
        oldest = fileNo;
        oldestTime = record.creationTime;
    }
    return oldest;
}

std::optional<uint32_t> CacheIndexMgr::FindNextFileNo()
{
    WPX_Guard guard(&m_indexLock);
    std::optional<uint32_t> fileNo = m_index.size() + 1;
    if (EnoughSpace())
    {
        for (; m_index.contains(*fileNo) || m_reserved.contains(*fileNo); ++*fileNo)
            LOG_INFO("File number %u is taken", *fileNo);
    }
    else
    {
        fileNo = FindOldestClosedFile();
    }
    if (fileNo)
        m_reserved.insert(*fileNo);
    return fileNo;
}

void CacheIndexMgr::EnterRecord(uint32_t fileNo, std::string_view channelKey)
{
    WPX_Guard guard(&m_indexLock);
    m_reserved.erase(fileNo);
    FileIdxRecord& record = m_index[fileNo];
    record.fileNo = fileNo;
    WriteText(record.chan, channelKey);
    WriteText(record.fileName, MakeCacheFileName(fileNo));
    record.startTime = record.endTime = record.startFrameNo = record.endFrameNo = record.fileSize = 0;
    record.state = CacheFileState::Writing;
    record.creationTime = static_cast<uint32_t>(WPX_TimeNowSeconds());
    WriteIndexFile();
}

void CacheIndexMgr::ReleaseFileNo(uint32_t fileNo)
{
    WPX_Guard guard(&m_indexLock);
    m_reserved.erase(fileNo);
}

FileIdxRecord CacheIndexMgr::GetRecord(uint32_t fileNo) const
{
    WPX_Guard guard(&m_indexLock);
    return m_index.at(fileNo);
}

int CacheIndexMgr::WriteIndexFile() const
{
    WPX_Guard guard(&m_indexLock);
    std::string bytes;
    bytes.reserve(sizeof(CacheIndexHeader) + m_index.size() * sizeof(FileIdxRecord));
    AppendBytes(bytes, CacheIndexHeader{.recordCount = static_cast<int32_t>(m_index.size()),
                                        .totalSize = TotalCacheSize()});
    for (const auto& [fileNo, record] : m_index)
        AppendBytes(bytes, record);

    // It changes with every picture and means nothing to a later run, so it need not reach the disk.
    const std::string path = m_folder + kIndexFileName;
    const auto write = [&] { return ReplaceFileContent(path, bytes, WPX_ATTR_WRITE, Durability::Process); };
    const bool written = write() || (MakeDirectories(m_folder) == 0 && write());
    if (!std::exchange(m_indexFileFailed, !written) && !written)
        LOG_ERROR("%s cannot be written", path.c_str());
    return written ? 0 : -1;
}
