#pragma once

#include "core/TimeText.h"

#include <wpx.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One recording of an older device.
struct SearchFileRecord
{
    std::string name;
    CalendarTime start;
    CalendarTime stop;
    int32_t size = 0;
    int32_t type = 0;
};

// Where a playback by file goes on. The times are seconds since 1970.
struct RecordFilePosition
{
    std::string name;
    int32_t size = 0;
    int32_t offset = 0; // in bytes
    int64_t begin = 0;
    int64_t end = 0;
};

// The recordings that the search of an older device has listed, in order. Any thread may use it.
class CSearchFileTable
{
public:
    static constexpr size_t kMaxRecords = 4096;

    // What does not fit any more is dropped.
    void Append(std::span<const SearchFileRecord> records);

    // The file that holds this time, or else the first one after it. It becomes the current one.
    std::optional<RecordFilePosition> Find(int64_t time);
    // The file after the current one, which stays current. None before a file was found.
    std::optional<SearchFileRecord> Next() const;

private:
    mutable WPX_Mutex m_lock;
    std::vector<SearchFileRecord> m_records GUARDED_BY(m_lock);
    std::optional<size_t> m_current GUARDED_BY(m_lock);
};
