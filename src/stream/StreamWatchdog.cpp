#include "stream/StreamWatchdog.h"

#include "core/Log.h"

namespace {
constexpr auto kCheckInterval = 10s;
constexpr auto kLongestSilence = 17s;

// After the machine has slept, or the process was held, every stream looks silent until its next packet.
constexpr auto kLastChance = 1s;

constexpr int kSilencesBeforeRelay = 2;
} // namespace

void CStreamWatchdog::Start(std::function<void()> onSilence)
{
    const WPX_Guard thread(&m_threadLock);
    Stop();
    {
        const WPX_Guard guard(&m_stopLock);
        m_stopping = false;
    }
    RestartPeriods();
    const auto body = [this, started = WPX_Clock::now(), notify = std::move(onSilence)] {
        Run(started, notify);
    };
    if (!m_thread.Start("StreamCheck", body))
        LOG_ERROR("Create check thread failed! System error:%d", WPX_GetSystemLastError());
}

void CStreamWatchdog::RequestStop()
{
    const WPX_Guard guard(&m_stopLock);
    m_stopping = true;
    m_stopChanged.NotifyAll();
}

void CStreamWatchdog::Stop()
{
    const WPX_Guard thread(&m_threadLock);
    RequestStop();
    m_thread.Join();
}

void CStreamWatchdog::SetQuiet(Quiet reason, bool quiet)
{
    const auto bit = static_cast<uint32_t>(reason);
    if (quiet)
    {
        m_quiet |= bit;
        return;
    }

    if (reason == Quiet::Delivering)
        m_lastData = WPX_Clock::now();
    else if (m_quiet & bit)
        RestartPeriods();
    m_quiet &= ~bit;
}

void CStreamWatchdog::NotePicture()
{
    m_lastPicture = WPX_Clock::now();
    m_dataSilences = 0;
    m_pictureSilences = 0;
}

void CStreamWatchdog::ForgetSilences()
{
    m_dataSilences = 0;
    m_pictureSilences = 0;
    m_relayFallback = false;
}

void CStreamWatchdog::Run(WPX_Clock::time_point started, const std::function<void()>& onSilence)
{
    for (auto nextCheck = started + kCheckInterval; SleepUntil(nextCheck);)
    {
        const auto now = WPX_Clock::now();
        nextCheck = now + kCheckInterval;
        if (Check() == Silence::None)
            continue;
        if (!SleepUntil(now + kLastChance))
            return;
        if (const Silence silence = Check(); silence != Silence::None)
        {
            Count(silence);
            RestartPeriods();
            onSilence();
        }
    }
}

bool CStreamWatchdog::SleepUntil(WPX_Clock::time_point deadline)
{
    const WPX_Guard guard(&m_stopLock);
    return !m_stopChanged.WaitUntil(m_stopLock, deadline, [&]() REQUIRES(m_stopLock) { return m_stopping; });
}

CStreamWatchdog::Silence CStreamWatchdog::Check() const
{
    const auto now = WPX_Clock::now();
    if (m_quiet != 0)
        return Silence::None;
    if (now - m_lastData.load() > kLongestSilence)
        return Silence::Data;
    return m_watchPictures && now - m_lastPicture.load() > kLongestSilence ? Silence::Picture : Silence::None;
}

void CStreamWatchdog::Count(Silence silence)
{
    ++(silence == Silence::Data ? m_dataSilences : m_pictureSilences);
    if (m_dataSilences + m_pictureSilences >= kSilencesBeforeRelay)
        m_relayFallback = true;
    LOG_ERROR("No %s for too long. Silences without data:%d, without a picture:%d",
              silence == Silence::Data ? "stream data" : "decoded picture", m_dataSilences.load(),
              m_pictureSilences.load());
}

void CStreamWatchdog::RestartPeriods()
{
    m_lastData = WPX_Clock::now();
    m_lastPicture = WPX_Clock::now();
}
