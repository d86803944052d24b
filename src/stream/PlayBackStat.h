#pragma once

#include "stream/StatisticsBase.h"

#include <span>
#include <utility>
#include <vector>

// The report of a playback (GetStatJson) or of a download (GetDownloadStatJson).
class CPlayBackStat : public CStatisticsBase
{
public:
    using Range = std::pair<uint32_t, uint32_t>;

    void SetRange(uint32_t begin, uint32_t end);
    void SetRangeList(std::span<const Range> ranges);

    std::string GetDownloadStatJson() const;

    // The members of the download report, named as its keys.
    uint32_t Id_D = 0;
    ReportMethod Type = ReportMethod::None;
    uint32_t Mode = 0;
    ReportResult Ret = ReportResult::None;
    int Err = 0;
    std::string ReqDown;
    std::string Stream;
    uint32_t Rate = 0;
    std::string Comment;
    uint32_t source = 0;

    // Kept for the session; no report text carries them.
    uint32_t startType = 0;
    uint32_t requestId = 0;
    Range range;
    std::string rangeText;
    std::vector<std::string> rangeList;
};
