#pragma once

#include "params/PlayKinds.h"
#include "stream/PlayBackStat.h"
#include "stream/PlayRealStat.h"
#include "stream/StreamTypes.h"

#include <memory>

enum class ReportKind : int32_t
{
    None = 0,
    Live = 1,
    PlayBack = 2, // also downloads
    PreConnection = 3,
};

// Holds the one report of a play and fills it. It takes no lock: one thread at a time uses it.
class CStatisticsMgr
{
public:
    // Replaces the report by an empty one. -1, and no report, for any other kind than the three.
    int Init(ReportKind kind);
    int Release();

    // Null when none is held, or one of another kind.
    CStatisticsBase* Report() const { return m_report.get(); }
    CPlayRealStat* LiveReport() const { return dynamic_cast<CPlayRealStat*>(m_report.get()); }
    CPlayBackStat* PlayBackReport() const { return dynamic_cast<CPlayBackStat*>(m_report.get()); }

    // Sets the report's "Type", and returns it even when no report is held.
    ReportMethod SetStreamMethod(StreamMethod method, bool v17, DirectKind directKind);
    void SetComment(const std::string& comment);

    // Empty without a report; the second also for any but a playback report.
    std::string GetStatJson() const;
    std::string GetPlayBackStatJson() const;

    // These do nothing unless a live report is held.
    void SetRealPlayStartType(uint32_t startType);
    void SetRealPlayClientNatType(uint32_t natType);
    void SetRealPlayDevNatType(uint32_t natType);
    void SetRealPlayAttempt(uint32_t attempt);

    // These do nothing unless a playback report is held. Its download report shows what they set.
    void SetPlayBackStartType(uint32_t startType);
    void SetPlayBackRange(uint32_t begin, uint32_t end);
    void SetPlayBackId(uint32_t id);
    void SetPlayBackSource(uint32_t source);
    void SetPlayBackMethod(StreamMethod method, bool v17, DirectKind directKind);
    void SetPlayBackMode(uint32_t mode);
    void SetPlayBackRet(ReportResult result);
    void SetPlayBackRate(uint32_t rate);
    void SetPlayBackErr(int error);

private:
    std::unique_ptr<CStatisticsBase> m_report;
};
