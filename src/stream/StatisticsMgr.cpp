#include "stream/StatisticsMgr.h"

#include "core/Log.h"
#include "stream/PreConnStat.h"

namespace {
ReportMethod ToReportMethod(StreamMethod method, bool v17, DirectKind directKind)
{
    const bool upnp = directKind != DirectKind::Lan;
    switch (method)
    {
    case StreamMethod::PsiaV16:
        return upnp ? ReportMethod::PsiaUpnpV16 : ReportMethod::PsiaLanV16;
    case StreamMethod::Relay:
    case StreamMethod::Proxy:
        return v17 ? ReportMethod::Relay : ReportMethod::RelayV16;
    case StreamMethod::P2PV16:
        return ReportMethod::P2PV16;
    case StreamMethod::Direct:
        return upnp ? ReportMethod::DirectUpnp : ReportMethod::DirectLan;
    case StreamMethod::P2P:
        return ReportMethod::P2P;
    case StreamMethod::Cloud:
        return ReportMethod::Cloud;
    case StreamMethod::PreP2P:
        return ReportMethod::PreP2P;
    case StreamMethod::ReverseDirect:
        return ReportMethod::ReverseDirect;
    default:
        return ReportMethod::Unknown;
    }
}

template <typename Report, typename Value>
void SetField(Report* report, Value Report::*field, Value value)
{
    if (report)
        report->*field = value;
}
} // namespace

int CStatisticsMgr::Init(ReportKind kind)
{
    Release();
    if (kind == ReportKind::Live)
        m_report = std::make_unique<CPlayRealStat>();
    else if (kind == ReportKind::PlayBack)
        m_report = std::make_unique<CPlayBackStat>();
    else if (kind == ReportKind::PreConnection)
        m_report = std::make_unique<CPreConnStat>();
    return m_report ? 0 : -1;
}

int CStatisticsMgr::Release()
{
    m_report.reset();
    return 0;
}

ReportMethod CStatisticsMgr::SetStreamMethod(StreamMethod method, bool v17, DirectKind directKind)
{
    const ReportMethod type = ToReportMethod(method, v17, directKind);
    if (m_report)
        m_report->SetType(type);
    return type;
}

void CStatisticsMgr::SetComment(const std::string& comment)
{
    LOG_INFO("statistical data comment field:%s", comment.c_str());
    if (m_report)
        m_report->SetComment(comment);
}

std::string CStatisticsMgr::GetStatJson() const
{
    return m_report ? m_report->GetStatJson() : std::string();
}

std::string CStatisticsMgr::GetPlayBackStatJson() const
{
    const CPlayBackStat* report = PlayBackReport();
    return report ? report->GetDownloadStatJson() : std::string();
}

void CStatisticsMgr::SetRealPlayStartType(uint32_t startType)
{
    SetField(LiveReport(), &CPlayRealStat::startType, startType);
}

void CStatisticsMgr::SetRealPlayClientNatType(uint32_t natType)
{
    SetField(LiveReport(), &CPlayRealStat::clientNatType, natType);
}

void CStatisticsMgr::SetRealPlayDevNatType(uint32_t natType)
{
    SetField(LiveReport(), &CPlayRealStat::devNatType, natType);
}

void CStatisticsMgr::SetRealPlayAttempt(uint32_t attempt)
{
    SetField(LiveReport(), &CPlayRealStat::attempt, attempt);
}

void CStatisticsMgr::SetPlayBackStartType(uint32_t startType)
{
    SetField(PlayBackReport(), &CPlayBackStat::startType, startType);
}

void CStatisticsMgr::SetPlayBackRange(uint32_t begin, uint32_t end)
{
    if (CPlayBackStat* report = PlayBackReport())
        report->SetRange(begin, end);
}

void CStatisticsMgr::SetPlayBackId(uint32_t id)
{
    SetField(PlayBackReport(), &CPlayBackStat::requestId, id);
    SetField(PlayBackReport(), &CPlayBackStat::Id_D, id);
}

void CStatisticsMgr::SetPlayBackSource(uint32_t source)
{
    SetField(PlayBackReport(), &CPlayBackStat::source, source);
}

void CStatisticsMgr::SetPlayBackMethod(StreamMethod method, bool v17, DirectKind directKind)
{
    SetField(PlayBackReport(), &CPlayBackStat::Type, ToReportMethod(method, v17, directKind));
}

void CStatisticsMgr::SetPlayBackMode(uint32_t mode)
{
    SetField(PlayBackReport(), &CPlayBackStat::Mode, mode);
}

void CStatisticsMgr::SetPlayBackRet(ReportResult result)
{
    SetField(PlayBackReport(), &CPlayBackStat::Ret, result);
}

void CStatisticsMgr::SetPlayBackRate(uint32_t rate)
{
    SetField(PlayBackReport(), &CPlayBackStat::Rate, rate);
}

void CStatisticsMgr::SetPlayBackErr(int error)
{
    SetField(PlayBackReport(), &CPlayBackStat::Err, error);
}
