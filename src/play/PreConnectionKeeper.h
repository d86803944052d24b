#pragma once

#include "params/PreviewParamV17.h"
#include "stream/StreamTrans.h"

#include <wpx.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Keeps a session's P2P pre-connection up: punches it in series of attempts, reports each series to the
// host, has the device's previews moved onto the link, and begins again when the link is lost.
//
// Its thread lives only while a series runs or is awaited; a link that stands needs none, since the cloud
// access client reports its loss. Any thread may call in.
class CPreConnectionKeeper
{
public:
    using DeviceSwitchFunc = std::function<void(const std::string& serial, int channel, SwitchType type)>;

    // Both functions run on the keeper's thread, with no lock held.
    CPreConnectionKeeper(int playId, CStreamTrans& front, std::function<void()> beforeAttempt,
                         DeviceSwitchFunc postDeviceSwitch)
        : m_iPlayID(playId), m_front(front), m_beforeAttempt(std::move(beforeAttempt)),
          m_postDeviceSwitch(std::move(postDeviceSwitch))
    {}
    ~CPreConnectionKeeper() { Quit(); }

    // Waits for a series, unless one is under way already. 0 when the link stands then.
    int DoPreconnectionWithRetry(const PreviewParamV17& param);

    // Closes the link and ends the series and the watch. An attempt that the client has not yet answered is
    // not waited for: it closes its link itself.
    void Stop();

    // Stops for good, and waits for the thread.
    void Quit();

    // The link is lost: a series begins at once, unless the keeper is stopped or was never started.
    void ReBuildP2PPreConnection();

    // Of the last start; null before the first.
    std::shared_ptr<const PreviewParamV17> Param() const;

private:
    // Counts the stops. A series belongs to the one in which it was asked for, and ends with it.
    using Epoch = uint64_t;

    struct Outcome
    {
        int attempts = 0;
        int error = 0;
    };

    void Watch() REQUIRES(m_lock);
    bool SetupPreConnectionReconnectThread() REQUIRES(m_lock);
    void P2P_ReConn_Timer();
    // None when there is nothing to wait for; the thread then ends.
    std::optional<Epoch> AwaitSeries();
    void EndSeries(const Outcome& outcome);

    Outcome PreConnectionReconnectThread(Epoch epoch);
    bool IsLeftToAnother();
    Outcome Punch(Epoch epoch);
    int SyncStartPreConnection(const PreviewParamV17& param, Epoch epoch);
    void BookResult(Epoch epoch);
    std::string CollectAllPreConnInfo(const DevInfoV17& device, const Outcome& outcome) const;
    void P2PConnStatusChangeCallBack(uint32_t status);

    bool IsPreConnectionSucceed() const;
    bool isPrePunching() const;
    bool IsStopped(Epoch epoch) const;
    // False when the series is stopped before then.
    bool SleepUntil(WPX_Clock::time_point time, Epoch epoch);

    const int m_iPlayID;
    CStreamTrans& m_front;
    const std::function<void()> m_beforeAttempt;
    const DeviceSwitchFunc m_postDeviceSwitch;

    std::atomic<bool> m_bQuit = false;

    // Keeps a start from overtaking a stop, which would close the new link. Before m_lock.
    WPX_Mutex m_stopLock;

    mutable WPX_Mutex m_lock; // never held while the front is called
    WPX_Condition m_changed;
    std::shared_ptr<const PreviewParamV17> m_pPreConnParam GUARDED_BY(m_lock);
    bool m_bStopP2PReconnect GUARDED_BY(m_lock) = true;
    Epoch m_epoch GUARDED_BY(m_lock) = 0;

    std::optional<Epoch> m_series GUARDED_BY(m_lock); // asked for, or running
    uint64_t m_seriesEnded GUARDED_BY(m_lock) = 0;
    int m_seriesError GUARDED_BY(m_lock) = 0;

    bool m_watching GUARDED_BY(m_lock) = false;
    bool m_bPreConnected GUARDED_BY(m_lock) = false; // by a link of its own
    int m_iPreConnFailCount GUARDED_BY(m_lock) = 0;
    WPX_Clock::time_point m_nextSeries GUARDED_BY(m_lock);

    bool m_threadRuns GUARDED_BY(m_lock) = false;
    WPX_Thread m_hPunchThread GUARDED_BY(m_lock);
    bool m_standingBy = false; // the thread's own: the last series was left to another session
};
