/*
 * Builds and tears down the front of one stream session and keeps its settings and flags. Texts,
 * callbacks and structs are guarded by m_lock, while the flags are atomics that callback threads
 * read without it. Stopping has two stages: setStopGetStream raises m_bExternalClose and wakes the
 * waiting links, and CloseStreams later mutes and closes the four play links and ends the
 * watchdog. The pre-connection link takes part in neither, so it outlives a play.
 */
#include "stream/StreamTrans.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "stream/StreamDirectConn.h"
#include "stream/StreamPreP2P.h"
#include "stream/StreamRegistry.h"
#include "stream/StreamViaVtdu.h"

// Members are initialised in the order of their declaration, so the three shared transports must
// stay declared ahead of the links that take them.
CStreamTrans::CStreamTrans()
    : m_pool(std::make_shared<CStreamPreP2P>()), m_directTransport(std::make_shared<CStreamDirectConn>()),
      m_proxyTransport(std::make_shared<CStreamViaVtdu>()), m_main(*this), m_preConnection(*this, m_pool),
      m_prePlay(*this, std::make_shared<CStreamPreP2P>()), m_directSide(*this, m_directTransport),
      m_proxySide(*this, m_proxyTransport)
{}

CStreamTrans::~CStreamTrans()
{
    // The play streams go first, because m_prePlay may still run over the link that the second
    // call tears down.
    Guarded([&] {
        LOG_INFO("SessionId: %s, ~CStreamTrans", SessionId().c_str());
        CloseStreams();
        ReleasePreConnStreamObj();
    });
}

void CStreamTrans::SetSessionInfo(int playId, const std::string& sessionId)
{
    m_iPlayID = playId;
    const WPX_Guard guard(&m_lock);
    m_strSessionId = sessionId;
}

std::string CStreamTrans::SessionId() const
{
    const WPX_Guard guard(&m_lock);
    return m_strSessionId;
}

void CStreamTrans::SetPlayFailedCallBack(PlayFailedCallback callback)
{
    const WPX_Guard guard(&m_lock);
    m_fPlayFailed = std::move(callback);
}

void CStreamTrans::SetViaStreamer(StreamMethod method)
{
    LOG_INFO("m_nStreamerVersion = %d", static_cast<int>(method));
    m_nStreamerVersion = method;
}

void CStreamTrans::SetSwitchCause(SwitchCause cause)
{
    const WPX_Guard guard(&m_lock);
    m_switchCause = cause;
}

void CStreamTrans::SetRouteStatus(const RouteStatus& status)
{
    const WPX_Guard guard(&m_lock);
    m_routeStatus = status;
}

void CStreamTrans::SetExternalClose(bool closed)
{
    m_bExternalClose = closed;
    if (!closed)
        return;
    m_bProxySwitch = false;
    // The flag is already set here, so an open that wakes up finds IsStopped true and gives up
    // instead of waiting again.
    for (CStreamLink* link : {&m_main, &m_prePlay, &m_directSide, &m_proxySide})
        link->Wake();
}

void CStreamTrans::setStopGetStream()
{
    SetExternalClose(true);
    stopCheckThread();
    m_watchdog.ForgetSilences();
}

void CStreamTrans::SetGetStreaming(bool streaming)
{
    m_bGetStreaming = streaming;
    m_watchdog.SetQuiet(CStreamWatchdog::Quiet::StreamPaused, !streaming);
}

void CStreamTrans::SetRecvEndMarkStatus(int32_t dataType)
{
    // Any type but QV_DATA_FINAL_END clears the mark, so the same call both sets and resets it.
    m_bRecvEndMark = dataType == QV_DATA_FINAL_END;
    LOG_INFO("m_bRecvEndMark is %s!", dataType == QV_DATA_FINAL_END ? "true" : "false");
}

bool CStreamTrans::GetRecvEndMarkStatus() const
{
    const bool received = m_bRecvEndMark;
    LOG_INFO("Get m_bRecvEndMark status:%d", received);
    return received;
}

int CStreamTrans::closeGetStream()
{
    // Read before the close, which ends the session. CloseStreams runs even when this is negative,
    // since a side stream or an open under way may still need ending.
    const int session = m_main.Session();
    if (session < 0)
        LOG_ERROR("TraceId:%s closeGetStream ERROR", SessionId().c_str());
    else
        LOG_INFO("SessionId: %s, StreamSession:%d, closeGetStream", SessionId().c_str(), session);
    CloseStreams();
    return session < 0 ? -1 : 0;
}

void CStreamTrans::DestoryStreamObject()
{
    m_main.Close(/*dropTransport=*/true);
}

void CStreamTrans::CloseStreams()
{
    const auto links = {&m_main, &m_prePlay, &m_directSide, &m_proxySide};
    m_watchdog.RequestStop();
    // All links are muted before the first is closed, so that none goes on delivering while the
    // close of another waits.
    for (CStreamLink* link : links)
        link->Mute();

    // The side links keep their transports, because GetPrePlayTransport and GetDirectSideTransport
    // dereference them unchecked.
    for (CStreamLink* link : links)
        link->Close(/*dropTransport=*/link == &m_main);
    // Stop waits for the check thread, which may itself be running this code from a silence
    // callback. There the request made above has to do until the next close.
    if (!CStreamRegistry::IsInCallbackOf(*this))
        m_watchdog.Stop();
    m_bProxySwitch = false;
    SetGetStreaming(false);
}

// The receiver is passed in, since it still gets the notices after a side stream has replaced the main one.
void CStreamTrans::StartCheckThread(CStreamLink::Receiver receiver)
{
    m_watchdog.Start([this, receiver] {
        const CStreamRegistry::Lease lease(m_main);
        // The same lock as for the packets of the main stream, so a notice never overlaps one. The
        // flag is read after it is taken, so a stop that came during the wait still suppresses the
        // notice.
        const WPX_Guard guard(&m_dataLock);
        if (receiver.callback && !m_bExternalClose)
            Guarded([&] { receiver.callback({.status = StreamStatus::Silence}, receiver.user); });
    });
}

// A transport's stop leaves an error of its own, which is not what the caller of a failed open wants to know.
void CStreamTrans::KeepingLastError(const std::function<void(int error, const std::string& text)>& cleanUp)
{
    // Saved by value before cleanUp can overwrite them: if an open failed with 7 and the stop then
    // leaves 9, the caller still reads 7.
    const int error = GetSDKLastError();
    const std::string text = GetSDKLastErrorMsg();
    cleanUp(error, text);
    SetSDKLastError(error);
    SetSDKLastErrorMsg(text);
}
