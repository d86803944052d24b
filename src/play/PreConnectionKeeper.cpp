// When a series of attempts runs: at the host's request, after a loss, and after a pause that grows.
#include "play/PreConnectionKeeper.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "units/CorvaUnitMgr.h"

namespace {
constexpr auto kEarlierSeriesPatience = 500ms;
// Nobody tells this session when the link of another is lost.
constexpr auto kStandByPeriod = 1s;
} // namespace

int CPreConnectionKeeper::DoPreconnectionWithRetry(const PreviewParamV17& param)
{
    WPX_Guard stopGuard(&m_stopLock);
    WPX_Guard guard(&m_lock);
    stopGuard.Release();
    m_pPreConnParam = std::make_shared<PreviewParamV17>(param);
    m_bStopP2PReconnect = false;
    const Epoch epoch = m_epoch;

    int error = QV_ERROR_NONE;
    if (!m_changed.WaitFor(m_lock, kEarlierSeriesPatience, [&]() REQUIRES(m_lock) { return !m_series; }))
    {
        LOG_INFO("A pre-connection series still runs, the thread was not created");
    }
    else if (SetupPreConnectionReconnectThread())
    {
        m_series = epoch;
        const uint64_t ended = m_seriesEnded;
        m_changed.Wait(m_lock, [&]() REQUIRES(m_lock) { return m_seriesEnded != ended; });
        error = m_seriesError;
    }

    if (m_epoch != epoch)
        error = QV_ERROR_STOPPED;
    else if (param.device.RetryNewP2P)
        Watch();
    guard.Release();

    if (IsPreConnectionSucceed())
        return 0;
    return error == QV_ERROR_NONE ? -1 : Fail(error);
}

void CPreConnectionKeeper::Stop()
{
    WPX_Guard stopGuard(&m_stopLock);
    {
        WPX_Guard guard(&m_lock);
        ++m_epoch;
        m_bStopP2PReconnect = true;
        m_watching = m_bPreConnected = false;
        m_changed.NotifyAll();
    }
    if (const auto param = Param())
        m_front.StopP2PConnections(param->device.Serial, param->device.Channel);
}

void CPreConnectionKeeper::Quit()
{
    if (m_bQuit.exchange(true))
        return;
    Stop();

    WPX_Guard guard(&m_lock);
    if (m_threadRuns)
        LOG_INFO("Waiting for pre-connection reconnect thread");
    m_changed.Wait(m_lock, [&]() REQUIRES(m_lock) { return !m_threadRuns; });
    m_hPunchThread.Join();
}

void CPreConnectionKeeper::ReBuildP2PPreConnection()
{
    WPX_Guard guard(&m_lock);
    if (m_bStopP2PReconnect)
        return;
    LOG_INFO("P2P pre-connection disconnected, starting P2P pre-connection reconnection detection timer");
    m_bPreConnected = false;
    m_iPreConnFailCount = 0;
    m_nextSeries = WPX_Clock::now();
    Watch();
}

void CPreConnectionKeeper::P2PConnStatusChangeCallBack(uint32_t status)
{
    if (status != CORVA_P2P_LOST && status != CORVA_P2P_CLOSED_BY_DEVICE && status != CORVA_P2P_TIMED_OUT)
        return;
    const auto param = Param();
    const std::string& serial = param->device.Serial;
    LOG_INFO("P2P status updated, serial:%s, status:%u", serial.c_str(), status);

    const auto& forget = CCorvaUnitMgr::GetInstance().GetCorvaAPI().Corva_ClearDeviceListOfReverseDirect;
    if (forget && !serial.empty())
        forget(serial.c_str());
    LOG_INFO("P2P connection disconnected, callback re-establishing P2P connection");
    ReBuildP2PPreConnection();
}

std::shared_ptr<const PreviewParamV17> CPreConnectionKeeper::Param() const
{
    WPX_Guard guard(&m_lock);
    return m_pPreConnParam;
}

void CPreConnectionKeeper::Watch()
{
    m_watching = true;
    if (!m_bPreConnected)
        SetupPreConnectionReconnectThread();
}

// Makes the thread look at the state again. False when no thread can be had.
bool CPreConnectionKeeper::SetupPreConnectionReconnectThread()
{
    if (!m_threadRuns)
        m_threadRuns = m_hPunchThread.Start("pre-connection", [this] { P2P_ReConn_Timer(); });
    if (!m_threadRuns)
        LOG_ERROR("Create pre-connection thread failed! System error:%d", WPX_GetSystemLastError());
    m_changed.NotifyAll();
    return m_threadRuns;
}

void CPreConnectionKeeper::P2P_ReConn_Timer()
{
    LOG_INFO("P2P_ReConn_Timer start, sessionid=%d", m_iPlayID);
    while (const std::optional<Epoch> epoch = AwaitSeries())
        EndSeries(Guarded(Outcome{.error = QV_ERROR_NO_RESOURCE},
                          [&] { return PreConnectionReconnectThread(*epoch); }));
    LOG_INFO("P2P_ReConn_Timer end, sessionid=%d", m_iPlayID);
}

std::optional<CPreConnectionKeeper::Epoch> CPreConnectionKeeper::AwaitSeries()
{
    WPX_Guard guard(&m_lock);
    while (!m_series && m_watching && !m_bPreConnected)
    {
        if (WPX_Clock::now() >= m_nextSeries)
            m_series = m_epoch;
        else
            m_changed.WaitUntil(m_lock, m_nextSeries);
    }
    m_threadRuns = m_series.has_value();
    m_changed.NotifyAll();
    return m_series;
}

void CPreConnectionKeeper::EndSeries(const Outcome& outcome)
{
    WPX_Guard guard(&m_lock);
    if (outcome.attempts == 0)
        m_nextSeries = WPX_Clock::now() + kStandByPeriod;
    m_series.reset();
    ++m_seriesEnded;
    m_seriesError = outcome.error;
    m_changed.NotifyAll();
}

bool CPreConnectionKeeper::IsStopped(Epoch epoch) const
{
    WPX_Guard guard(&m_lock);
    return m_epoch != epoch;
}

bool CPreConnectionKeeper::SleepUntil(WPX_Clock::time_point time, Epoch epoch)
{
    WPX_Guard guard(&m_lock);
    return !m_changed.WaitUntil(m_lock, time, [&]() REQUIRES(m_lock) { return m_epoch != epoch; });
}
