#include "play/SwitchDriver.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/TimePrint.h"
#include "stream/ErrorList.h"

namespace {
constexpr std::chrono::seconds kSwitchTimeLimit = 40s;
// Data wakes both threads at once. This is how soon a stop or a lost pre-connection is noticed without any.
constexpr auto kCheckPeriod = 20ms;
// Leaves the switch thread time to look at every frame that the relay shows.
constexpr auto kFeederPause = 5ms;

bool MeansLinkLost(int error)
{
    return IsOneOf(error, {QV_ERROR_CAS_LINK_LOST_49, QV_ERROR_CAS_LINK_LOST_54, QV_ERROR_CAS_LINK_LOST_213});
}
} // namespace

void CSwitchDriver::Allow(const PreviewParamV17& play)
{
    WPX_Guard guard(&m_SwitchTaskLock);
    m_pSwitchParam = std::make_shared<PreviewParamV17>(play);
}

void CSwitchDriver::Request(std::chrono::milliseconds delay)
{
    WPX_Guard guard(&m_SwitchTaskLock);
    if (!m_pSwitchParam || m_requestDue)
        return;
    if (!m_threadRuns)
        m_threadRuns = m_hSwitchTaskThread.Start("switch", [this] { SwitchTaskThread(); });
    if (m_threadRuns)
        m_requestDue = WPX_Clock::now() + delay;
    else
        LOG_ERROR("start switch threads Failed");
    m_changed.NotifyAll();
}

void CSwitchDriver::Cancel()
{
    WPX_Guard guard(&m_SwitchTaskLock);
    m_pSwitchParam.reset();
    m_requestDue.reset();
    m_bStopSwitchThreads = true;
    m_changed.NotifyAll();
}

void CSwitchDriver::StopSwitchThreads()
{
    WPX_Guard guard(&m_SwitchTaskLock);
    for (Cancel(); m_threadRuns; Cancel())
        m_changed.Wait(m_SwitchTaskLock);
    if (!m_hSwitchTaskThread.IsJoinable())
        return;
    m_hSwitchTaskThread.Join();
    m_buffer.EndSwitch();
}

void CSwitchDriver::SwitchTaskThread()
{
    while (const auto play = AwaitRequest())
    {
        Guarded([&] { StartStreamSwitch(*play); });
        PostponeRequest();
    }
}

std::shared_ptr<const PreviewParamV17> CSwitchDriver::AwaitRequest()
{
    WPX_Guard guard(&m_SwitchTaskLock);
    while (m_requestDue && WPX_Clock::now() < *m_requestDue)
        m_changed.WaitUntil(m_SwitchTaskLock, *m_requestDue);

    if (!std::exchange(m_requestDue, std::nullopt))
    {
        m_threadRuns = false;
        m_changed.NotifyAll();
        return nullptr;
    }
    m_bStopSwitchThreads = false;
    return m_pSwitchParam;
}

// A request that fell due during the last switch comes round again after each further delay.
void CSwitchDriver::PostponeRequest()
{
    WPX_Guard guard(&m_SwitchTaskLock);
    const auto now = WPX_Clock::now();
    if (!m_requestDue || *m_requestDue > now)
        return;
    LOG_INFO("Switch already in progress, no need to retry");
    m_requestDue = now + kRequestDelay - (now - *m_requestDue) % kRequestDelay;
}

void CSwitchDriver::StartStreamSwitch(const PreviewParamV17& play)
{
    const std::optional<Plan> plan = m_session.plan(play);
    if (!plan || IsCancelled())
        return;

    m_buffer.Reset();
    if (OpenSideStream(play, plan->type))
        P2PStreamSwitchThread(*plan);

    // After a cancel the relay stays held until it is closed: what followed the dropped frames would reach
    // the host and the recording behind a gap.
    if (!IsCancelled())
        m_buffer.EndSwitch();
}

bool CSwitchDriver::OpenSideStream(const PreviewParamV17& play, SwitchType type)
{
    const CTimePrint timer("P2P Switch");
    const auto open = type == SwitchType::PreConnection ? &CStreamTrans::StartSwitchWithPreConnection
                                                        : &CStreamTrans::StartSwitchWithOldP2P;
    StreamHeader header;
    if ((m_front.*open)(play, m_session.sideStream.callback, header, m_session.sideStream.user) == 0)
        return true;

    if (IsCancelled())
    {
        LOG_INFO("Quit flag is true no stream switch ");
        return false;
    }
    const int error = GetSDKLastError();
    m_session.report(/*success=*/false, error, GetSDKLastErrorMsg(), type);
    if (type == SwitchType::PreConnection && MeansLinkLost(error))
        m_session.rebuildPreConnection();
    return false;
}

void CSwitchDriver::StopSwitchStream(SwitchType type)
{
    if (type == SwitchType::PreConnection)
        m_front.StopSwitchWithPreConnection();
    else
        m_front.StopSwitchWithOldP2P();
}

void CSwitchDriver::P2PStreamSwitchThread(const Plan& plan)
{
    // Whatever goes wrong in here, the relay must be let through again.
    WPX_Thread feeder;
    const SwitchStatus outcome = Guarded(SwitchStatus::Deadline, [&] {
        m_buffer.BeginSwitch();
        if (feeder.Start("switch-feeder", [this] { VTDUStreamControlThread(); }))
            return FindMeetingFrame(plan);
        LOG_ERROR("start switch threads Failed");
        return SwitchStatus::Deadline;
    });

    const bool moved = outcome == SwitchStatus::Finished;
    if (moved)
        LeaveRelay(plan.type);
    else
        StayOnRelay(plan.type, outcome);
    feeder.Join();
    m_session.report(moved, moved ? 0 : QV_ERROR_SWITCH_FAILED, {}, plan.type);
}

// Finished, or the reason why the preview stays where it is.
SwitchStatus CSwitchDriver::FindMeetingFrame(const Plan& plan)
{
    const auto deadline = WPX_Clock::now() + kSwitchTimeLimit;
    for (; !IsCancelled(); m_buffer.WaitForSwitchStep(kCheckPeriod))
    {
        // Before the step, since a cut-over cannot be taken back.
        if (plan.type == SwitchType::PreConnection &&
            !m_front.GetPreConnInterface().IsPreConnectionSucceed(plan.serial, plan.channel))
            return SwitchStatus::PreConnectionLost;

        if (WPX_Clock::now() > deadline)
        {
            if (m_buffer.CompareLastVTDUTimeAndFirstP2PTime() == SwitchStatus::Finished)
                return SwitchStatus::Finished;
            LOG_ERROR(
                "Can not finish switch successfully in %d seconds, stop P2P stream and remain preview via VTDU",
                static_cast<int>(kSwitchTimeLimit.count()));
            return SwitchStatus::Deadline;
        }

        const SwitchStatus status = m_buffer.DoSwitchLogic();
        if (status == SwitchStatus::Finished || status == SwitchStatus::ReceiveTimeout)
        {
            LOG_INFO("%s",
                     status == SwitchStatus::Finished ? "SWITCH_FINISHED" : "SWITCH_RECEAVE_STREAM_TIMEOUT");
            return status;
        }
    }
    return SwitchStatus::Stopped;
}

void CSwitchDriver::VTDUStreamControlThread()
{
    while (m_buffer.IsSwitching() && !IsCancelled())
    {
        if (m_buffer.GetOneVTDUPacket() == 0)
            WPX_Sleep(kFeederPause);
        else
            m_buffer.WaitForVTDUPacket(kCheckPeriod);
    }
}

void CSwitchDriver::LeaveRelay(SwitchType type)
{
    m_front.SetViaStreamer(type == SwitchType::PreConnection ? StreamMethod::PreP2P : StreamMethod::P2P);
    m_front.DestoryProxyStreamObject();
    LOG_INFO("Stream has been switched to P2P, now stop VTDU stream.");
    m_front.DestoryStreamObject();
}

void CSwitchDriver::StayOnRelay(SwitchType type, SwitchStatus cause)
{
    m_buffer.SetSwitchStatus(cause);
    if (cause != SwitchStatus::Stopped)
        m_buffer.UploadAllVTDUBufferedPackets();
    StopSwitchStream(type);
}
