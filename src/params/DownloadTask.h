#pragma once

#include "params/CloudPlayParam.h"
#include "params/PreviewParamV17.h"

#include <cstdint>
#include <variant>

// The request through which a recording is fetched, from the device or from cloud storage.
using RecordSource = std::variant<PreviewParamV17, CloudPlayParam>;

// Who asked for a range.
enum class DownloadFlag : int32_t
{
    PlayRecord = 1,
    CachePlayback = 2,
    CloudFile = 3,
};

// In seconds since 1970.
struct TimeRange
{
    int64_t begin = 0;
    int64_t end = 0;
};

// One range of a recording to download. A plain value.
struct DownloadTask
{
    RecordSource source;
    int64_t begin = 0; // seconds since 1970
    int64_t end = 0;
    DownloadFlag flag = DownloadFlag::PlayRecord;

    RecordKind Kind() const
    {
        return std::holds_alternative<PreviewParamV17>(source) ? RecordKind::Device : RecordKind::Cloud;
    }
};
