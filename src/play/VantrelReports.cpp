// The reports on how a stream was fetched, or could not be.
#include "play/Vantrel.h"

#include "core/Log.h"
#include "core/MessageCallBack.h"

void CVantrel::SetPlayStartEvent(DirectKind directKind)
{
    CStatisticsMgr statistics = BeginReport(ReportResult::Success, QV_ERROR_NONE, {});
    const ReportMethod method =
        statistics.SetStreamMethod(m_StreamTrans.GetViaStreamer(), m_iPlayRoad == PlayRoad::V17, directKind);
    if (!m_bPlayCacheIng)
        SendHostMessage(m_iPlayID, QV_MSG_PLAY_STARTED, QV_ERROR_NONE,
                        std::to_string(static_cast<int>(method)), /*enable=*/!m_bPlayStopping);
    if (m_iBusinessType == BusinessType::CachePlayback)
        m_bPlayCacheIng = true;

    const auto json = FinishOpenReport(statistics);
    if (!json)
    {
        LOG_ERROR("stream fetching successful not statistics ,StreamBase is NULL");
        return;
    }
    LOG_INFO("%s:%s", "get stream successful statistics Reporting", json->c_str());
    SendOpenReport(QV_ERROR_NONE, *json);
}

void CVantrel::PlayFailedCallBack(DirectKind directKind, int error, const std::string& text)
{
    if (!m_bDownloading) // it is no play, and has its own message
        SetPlayFailedEvent(directKind, error, text);
}

void CVantrel::SetPlayFailedEvent(DirectKind directKind, int error, const std::string& text)
{
    CStatisticsMgr statistics = BeginReport(ReportResult::Failure, error, text);
    statistics.SetStreamMethod(m_StreamTrans.GetViaStreamer(), m_iPlayRoad == PlayRoad::V17, directKind);

    const auto json = FinishOpenReport(statistics);
    if (!json)
    {
        LOG_ERROR("Stream failed cannot statistics StreamBase is NULL");
        return;
    }
    LOG_INFO("%s:%s", "get stream failed statistics report", json->c_str());
    SendOpenReport(error, *json);
}

void CVantrel::SetPlaySwitchEvent(bool success, int error, const std::string& comment, SwitchType type)
{
    const CStatisticsMgr statistics = BeginReport(ReportResult::Success, error, comment);
    CStatisticsBase& report = *statistics.Report();
    const bool preConnected = type == SwitchType::PreConnection;
    report.SetType(preConnected ? ReportMethod::PreP2P : ReportMethod::P2P);
    report.SetTimeDetail((preConnected ? m_StreamTrans.GetPreConnCostTimer() : m_CostTimer).ToJson());
    report.SetStreamDetail(
        (preConnected ? m_StreamTrans.GetPrePlayTransport() : m_StreamTrans.GetDirectSideTransport())
            .GetStatisticInfo());
    report.AddDetail("SwitchInfo", m_StreamSwitch.GetSwitchStatJson());

    const std::string json = statistics.GetStatJson();
    LOG_INFO("%s:%s", "P2P Switch Stream Statistics Report", json.c_str());
    if (success)
        SendHostMessage(m_iPlayID, QV_MSG_SWITCH_REPORT, QV_ERROR_NONE, json);
}

CStatisticsMgr CVantrel::BeginReport(ReportResult result, int error, const std::string& comment) const
{
    CStatisticsMgr statistics;
    statistics.Init(m_iBusinessType == BusinessType::Preview ? ReportKind::Live : ReportKind::PlayBack);
    statistics.SetComment(comment);

    CStatisticsBase& report = *statistics.Report();
    report.SetRet(result);
    report.SetErr(error);
    report.Strategy = m_iStrategyId;
    if (const auto preview = PreviewParam())
    {
        report.SetDevNatType(preview->device.devNATType);
        report.OpId = preview->operationId;
    }
    return statistics;
}

// None when there is no transport to report on.
std::optional<std::string> CVantrel::FinishOpenReport(CStatisticsMgr& statistics)
{
    CStatisticsBase& report = *statistics.Report();
    if (m_StreamTrans.GetViaStreamer() == StreamMethod::Cloud)
    {
        WPX_Guard guard(&m_StateLock);
        report.OpId = m_strPlayOperationId;
    }
    report.seq = m_iReportSeq++;
    report.SetTimeDetail(m_CostTimer.ToJson());

    const auto transport = m_StreamTrans.GetStreamBase();
    if (!transport)
        return std::nullopt;
    report.SetStreamDetail(transport->GetStatisticInfo());
    return statistics.GetStatJson();
}

void CVantrel::SendOpenReport(int error, const std::string& json) const
{
    const BusinessType type = m_iBusinessType;
    if (type == BusinessType::Preview)
        SendHostMessage(m_iPlayID, QV_MSG_PREVIEW_REPORT, error, json);
    else if (type == BusinessType::Playback || type == BusinessType::CachePlayback)
        SendHostMessage(m_iPlayID, QV_MSG_PLAYBACK_REPORT, error, json);
}
