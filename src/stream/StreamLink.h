#pragma once

#include "stream/StreamBase.h"

#include <wpx.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <span>

class CStreamTrans;

// One stream of a stream front: a transport, the session open on it, the callback that its packets go to,
// and the header and first data that its open waits for. One thread opens it; any thread may close it.
//
// Lock order: m_lifeLock, m_pStreamBaseLock, m_lock. Its own callbacks never take the first, and only the
// first is held while a session is stopped, so a stop can wait for a callback that uses the front.
class CStreamLink
{
public:
    struct Receiver
    {
        StreamDataCallback callback = nullptr;
        void* user = nullptr;
    };

    using Header = std::array<uint8_t, kStreamHeaderSize>;

    explicit CStreamLink(CStreamTrans& front, std::shared_ptr<CStreamBase> transport = nullptr);

    CStreamTrans& Front() const { return m_front; }
    std::shared_ptr<CStreamBase> Transport() const;
    int Session() const { return m_iStreamSession; }
    Receiver GetReceiver() const;

    // From BeginOpen to EndOpen the session belongs to the opening thread: a Close only makes it give up,
    // and EndOpen answers false so that it closes the link itself.
    void BeginOpen(Receiver receiver, std::shared_ptr<CStreamBase> newTransport = nullptr);
    bool EndOpen();
    bool IsClosed() const;

    // For the opening thread: replaces the session by a new one, and returns its handle or -1.
    int OpenSession(TransMsgCallback onMessage, TransDataCallback onData);

    // No packet is passed on afterwards, and an open under way gives up. It never blocks.
    void Mute();

    // Mutes the link, releases the session, and the transport too when asked, and waits for the callbacks
    // that still run. Inside a callback of the front it only mutes: the rest is left to the next Close or
    // open.
    void Close(bool dropTransport = false);

    // Runs operation(transport, session), never two at a time; -1 when there is no session.
    template <typename Operation>
    int Call(Operation operation)
    {
        const WPX_Guard guard(&m_pStreamBaseLock);
        const int session = m_iStreamSession;
        return session < 0 ? -1 : operation(*Transport(), session);
    }

    // Runs operation(session) beside a Call that may be under way, to end it. The session cannot be released
    // meanwhile; without one nothing happens.
    template <typename Operation>
    void Interrupt(Operation operation)
    {
        const WPX_Guard life(&m_lifeLock);
        if (const int session = m_iStreamSession; session >= 0)
            operation(session);
    }

    // For the transport's callbacks. The second answers whether this is the first data after a header.
    void SetEventWaitHeader(std::span<const uint8_t, kStreamHeaderSize> header);
    bool SetEventWaitData();

    // False after a time-out. All end when the link is closed, the first two also when the front is.
    bool WaitForHeader(std::chrono::milliseconds timeout);
    bool WaitForData(std::chrono::milliseconds timeout);
    bool WaitForClose(std::chrono::milliseconds timeout);

    // Makes the waits look at the front again.
    void Wake();

    std::optional<Header> GetHeader() const;

private:
    void ReleaseStreamObject() REQUIRES(m_lifeLock);
    bool IsAborted() const REQUIRES(m_lock);

    CStreamTrans& m_front;

    WPX_Mutex m_lifeLock;
    bool m_opening GUARDED_BY(m_lifeLock) = false;

    WPX_Mutex m_pStreamBaseLock;
    std::atomic<int> m_iStreamSession = -1; // written under both locks above

    mutable WPX_Mutex m_lock;
    WPX_Condition m_changed;
    std::shared_ptr<CStreamBase> m_pStreamBase GUARDED_BY(m_lock);
    Receiver m_receiver GUARDED_BY(m_lock);
    std::optional<Header> m_header GUARDED_BY(m_lock);
    bool m_dataArrived GUARDED_BY(m_lock) = false;
    bool m_dataSinceHeader GUARDED_BY(m_lock) = false;
    bool m_closed GUARDED_BY(m_lock) = true;
};
