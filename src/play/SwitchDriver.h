#pragma once

#include "params/PreviewParamV17.h"
#include "stream/StreamSwitch.h"
#include "stream/StreamTrans.h"

#include <wpx.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Moves a running preview from the relay to P2P: opens the side stream, drives the switch buffer until the
// two streams meet, and closes the one that is left over.
//
// The switch thread lives only while a request waits or a switch runs, and the relay's feeder only during a
// switch. Both deliver packets, so the host's data callback may run on either. Any thread may call in, and
// nothing but StopSwitchThreads waits.
class CSwitchDriver
{
public:
    struct Plan
    {
        SwitchType type = SwitchType::None;
        // The pre-connection that a switch of that kind depends on.
        std::string serial;
        int channel = 0;
    };

    // What the driver needs of its session. The functions run on the switch thread, with no lock held.
    struct Session
    {
        // None when the play cannot be moved now.
        std::function<std::optional<Plan>(const PreviewParamV17& play)> plan;
        std::function<void(bool success, int error, const std::string& comment, SwitchType type)> report;
        std::function<void()> rebuildPreConnection;
        CStreamLink::Receiver sideStream;
    };

    CSwitchDriver(CStreamTrans& front, StreamSwitch& buffer, Session session)
        : m_front(front), m_buffer(buffer), m_session(std::move(session))
    {}
    ~CSwitchDriver() { StopSwitchThreads(); }

    // Requests are taken from now until the next Cancel, and concern this play.
    void Allow(const PreviewParamV17& play);

    // One request waits at a time; a further one is dropped.
    void Request(std::chrono::milliseconds delay);

    // Drops the request, and asks a running switch to end. That switch keeps the relay held back, so the
    // caller goes on to close the stream and to call StopSwitchThreads.
    void Cancel();

    // Cancels, and returns once no switch starts or runs. Not for the driver's own threads.
    void StopSwitchThreads();

    // How long a request waits that does not come from the start of the play.
    static constexpr std::chrono::milliseconds kRequestDelay = 5s;

private:
    void SwitchTaskThread();
    // Null when no request is left; the thread then ends.
    std::shared_ptr<const PreviewParamV17> AwaitRequest();
    void PostponeRequest();

    void StartStreamSwitch(const PreviewParamV17& play);
    bool OpenSideStream(const PreviewParamV17& play, SwitchType type);
    void StopSwitchStream(SwitchType type);
    void P2PStreamSwitchThread(const Plan& plan);
    SwitchStatus FindMeetingFrame(const Plan& plan);
    void VTDUStreamControlThread();
    void LeaveRelay(SwitchType type);
    void StayOnRelay(SwitchType type, SwitchStatus cause);
    bool IsCancelled() const { return m_bStopSwitchThreads || m_front.IsExternalClose(); }

    CStreamTrans& m_front;
    StreamSwitch& m_buffer;
    const Session m_session;

    WPX_Mutex m_SwitchTaskLock; // before the buffer's lock
    WPX_Condition m_changed;
    std::shared_ptr<const PreviewParamV17> m_pSwitchParam GUARDED_BY(m_SwitchTaskLock); // null: not allowed
    std::optional<WPX_Clock::time_point> m_requestDue GUARDED_BY(m_SwitchTaskLock);
    bool m_threadRuns GUARDED_BY(m_SwitchTaskLock) = false;
    WPX_Thread m_hSwitchTaskThread GUARDED_BY(m_SwitchTaskLock);

    std::atomic<bool> m_bStopSwitchThreads = true; // written under the lock
};
