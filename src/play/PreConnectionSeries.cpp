// One series of attempts at a pre-connection, and its report. All of it runs on the keeper's thread.
#include "play/PreConnectionKeeper.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/Text.h"
#include "services/StunInfoMgr.h"
#include "stream/ErrorList.h"
#include "stream/PreConnStat.h"

#include <algorithm>

namespace {
constexpr int kMaxAttempts = 5;
constexpr std::chrono::seconds kPunchInterval = 2s;
constexpr auto kSettlingTime = 3s; // between the report and the request to move the device's previews

constexpr std::chrono::milliseconds kFirstBackOff = 5min;
constexpr std::chrono::milliseconds kLongestBackOff{UINT32_MAX};

std::chrono::milliseconds BackOff(int failedSeries)
{
    std::chrono::milliseconds pause = kFirstBackOff;
    while (--failedSeries > 0 && pause < kLongestBackOff)
        pause *= 2;
    return std::min(pause, kLongestBackOff);
}

bool EndsSeries(int error)
{
    return IsOneOf(error, {QV_ERROR_CAS_4, QV_ERROR_CAS_DEVICE_UNAVAILABLE, QV_ERROR_CAS_297});
}
} // namespace

CPreConnectionKeeper::Outcome CPreConnectionKeeper::PreConnectionReconnectThread(Epoch epoch)
{
    if (IsLeftToAnother())
        return {};
    const Outcome outcome = Punch(epoch);
    if (IsStopped(epoch))
    {
        LOG_INFO("%s", m_bQuit ? "==========Program exit, stopping P2P connection attemp=============="
                               : "==========User manually stopped P2P connection attempt==============");
        return outcome;
    }
    if (outcome.attempts == 0)
        return outcome;

    BookResult(epoch);
    const auto settled = WPX_Clock::now() + kSettlingTime;
    const auto param = Param();
    const std::string report = CollectAllPreConnInfo(param->device, outcome);
    LOG_INFO("%s:%s", "P2P connection status report", report.c_str());
    SendHostMessage(m_iPlayID, QV_MSG_PRECONNECTION_REPORT, QV_ERROR_NONE, report);

    if (SleepUntil(settled, epoch))
        m_postDeviceSwitch(param->device.Serial, param->device.Channel, SwitchType::PreConnection);
    return outcome;
}

// The watch asks this every second for as long as it holds, so only the first answer is logged.
bool CPreConnectionKeeper::IsLeftToAnother()
{
    const bool punching = isPrePunching();
    const bool wasStandingBy = std::exchange(m_standingBy, punching || IsPreConnectionSucceed());
    if (m_standingBy && !wasStandingBy)
        LOG_INFO("%s", punching ? "P2P hole punching in progress, exiting"
                                : "P2P connection already established, exiting");
    return m_standingBy;
}

CPreConnectionKeeper::Outcome CPreConnectionKeeper::Punch(Epoch epoch)
{
    Outcome outcome;
    for (int round = 1; !IsStopped(epoch); ++round)
    {
        if (isPrePunching())
        {
            LOG_INFO("PreConnection正在打洞中punching , exiting");
        }
        else
        {
            ++outcome.attempts;
            outcome.error = SyncStartPreConnection(*Param(), epoch);
        }

        if (EndsSeries(outcome.error))
        {
            LOG_ERROR("==========Terminating P2P connection attempt due to error==============");
            break;
        }
        if (IsPreConnectionSucceed())
        {
            LOG_INFO("==========P2P connection established successfully==============");
            break;
        }
        if (round == kMaxAttempts)
            break;
        LOG_INFO("P2P hole punching failed, attempt:%d, punch interval:%d", round,
                 static_cast<int>(kPunchInterval.count()));
        SleepUntil(WPX_Clock::now() + kPunchInterval, epoch);
    }
    return outcome;
}

// The error of the attempt, or 0.
int CPreConnectionKeeper::SyncStartPreConnection(const PreviewParamV17& param, Epoch epoch)
{
    LOG_INFO("Starting P2P hole punching, serial:%s", param.device.Serial.c_str());
    m_beforeAttempt();
    SetSDKLastError(QV_ERROR_NONE);
    const int result =
        m_front.StartP2PConnections(param, [this](uint32_t status) { P2PConnStatusChangeCallBack(status); });
    const int error = result == 0 ? QV_ERROR_NONE : GetSDKLastError();
    if (result == 0)
        LOG_INFO("P2P connection setup succeeded");
    else
        LOG_ERROR("P2P connection setup failed, error:%d", error);

    // A stop that came just before the attempt has found nothing to close.
    if (IsStopped(epoch))
        m_front.StopP2PConnections(param.device.Serial, param.device.Channel);
    return error;
}

void CPreConnectionKeeper::BookResult(Epoch epoch)
{
    // Set before the link is asked, so that a loss which is reported meanwhile has the last word.
    {
        WPX_Guard guard(&m_lock);
        m_bPreConnected = m_epoch == epoch;
    }
    const bool connected = IsPreConnectionSucceed();

    WPX_Guard guard(&m_lock);
    m_iPreConnFailCount = connected ? 0 : m_iPreConnFailCount + 1;
    if (connected)
        return;
    m_bPreConnected = false;
    m_nextSeries = WPX_Clock::now() + BackOff(m_iPreConnFailCount);
}

std::string CPreConnectionKeeper::CollectAllPreConnInfo(const DevInfoV17& device,
                                                        const Outcome& outcome) const
{
    const IPreConnInterface& links = m_front.GetPreConnInterface();
    CorvaPreConnStatistic record{};
    links.GetPreConnStatistic(m_front.GetPreConnSession(), record);

    CPreConnStat report;
    report.tid = FieldText(record.tid);
    report.cnt = CStunInfoMgr::GetInstance().DetectedNatType();
    report.dnt = record.deviceNatType != 0 ? record.deviceNatType : device.devNATType;
    report.casIP = FieldText(record.casIp);
    report.casPort = record.casPort;
    report.stunIP = FieldText(record.stunIp);
    report.stunPort = record.stunPort;
    report.deviceIP = FieldText(record.deviceIp);
    report.devicePort = record.devicePort;
    report.devinnerIP = FieldText(record.innerIp);
    report.devinnerPort = record.innerPort;
    report.upnpIP = FieldText(record.upnpIp);
    report.upnpPort = record.upnpPort;
    report.punchType = record.punchType;
    report.desc = FieldText(record.description);
    report.ver = record.version;
    report.devSerial = device.Serial;
    report.retryCount = outcome.attempts;
    report.stageTimes = links.GetStageTimes();
    report.SetErr(outcome.error);

    LOG_INFO("Pre-Connect ID:%s", report.tid.c_str());
    LOG_INFO("pre-connect punch data report,get SDK last error:%d", outcome.error);
    return report.GetStatJson();
}

bool CPreConnectionKeeper::IsPreConnectionSucceed() const
{
    const auto param = Param();
    return m_front.GetPreConnInterface().IsPreConnectionSucceed(DeviceKey(param->device),
                                                                param->device.Channel);
}

bool CPreConnectionKeeper::isPrePunching() const
{
    const auto param = Param();
    return m_front.GetPreConnInterface().IsPrePunching(param->device.Serial, param->device.Channel);
}
