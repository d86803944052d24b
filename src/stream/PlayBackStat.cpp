#include "stream/PlayBackStat.h"

#include "core/Json.h"
#include "core/Text.h"
#include "services/StunInfoMgr.h"

namespace {
std::string RangeText(const CPlayBackStat::Range& range)
{
    return FormatText("%d-%d", static_cast<int>(range.first), static_cast<int>(range.second));
}
} // namespace

void CPlayBackStat::SetRange(uint32_t begin, uint32_t end)
{
    range = {begin, end};
    rangeText = RangeText(range);
}

void CPlayBackStat::SetRangeList(std::span<const Range> ranges)
{
    for (const Range& entry : ranges)
        rangeList.push_back(RangeText(entry));
}

std::string CPlayBackStat::GetDownloadStatJson() const
{
    Json::Value report;
    report["Comment"] = Comment;
    report["Err"] = Err;
    report["Id_D"] = Id_D;
    report["InternetIp"] = CStunInfoMgr::GetInstance().GetClientInternetIp();
    report["Mode"] = Mode;
    report["Rate"] = Rate;
    report["ReqDown"] = ReqDown;
    report["Ret"] = static_cast<int>(Ret);
    report["Stream"] = Stream;
    report["Type"] = static_cast<int>(Type);
    report["source"] = source;
    return WriteJson(report);
}
