// The layout of the record cache's index file: one header, then a record for each cache file, by number.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the records are written as they lie in memory");

struct CacheIndexHeader
{
    int32_t recordCount;
    uint32_t reserved[2];
    uint32_t totalSize; // of the records' sizes
};
static_assert(sizeof(CacheIndexHeader) == 16);

enum class CacheFileState : uint32_t
{
    Writing = 1,
    Closed = 4, // the file may be used again
};

// Times are seconds since 1970; 0 when not known.
struct FileIdxRecord
{
    uint32_t fileNo;
    char chan[64];     // the channel's key
    char fileName[64]; // without its folder
    uint32_t startTime;
    uint32_t endTime;
    uint32_t startFrameNo;
    uint32_t endFrameNo;
    CacheFileState state;
    uint32_t creationTime;
    uint32_t fileSize; // counts the stream that went in, not the file that came out
};
static_assert(sizeof(FileIdxRecord) == 160 && offsetof(FileIdxRecord, startTime) == 132);
