#include "stream/StreamLink.h"

#include "core/Log.h"
#include "stream/StreamRegistry.h"
#include "stream/StreamTrans.h"

#include <algorithm>

CStreamLink::CStreamLink(CStreamTrans& front, std::shared_ptr<CStreamBase> transport)
    : m_front(front), m_pStreamBase(std::move(transport))
{}

std::shared_ptr<CStreamBase> CStreamLink::Transport() const
{
    const WPX_Guard guard(&m_lock);
    return m_pStreamBase;
}

CStreamLink::Receiver CStreamLink::GetReceiver() const
{
    const WPX_Guard guard(&m_lock);
    return m_receiver;
}

void CStreamLink::BeginOpen(Receiver receiver, std::shared_ptr<CStreamBase> newTransport)
{
    const WPX_Guard life(&m_lifeLock);
    ReleaseStreamObject();
    m_opening = true;

    const WPX_Guard guard(&m_lock);
    if (newTransport)
        m_pStreamBase.swap(newTransport);
    m_receiver = receiver;
    m_closed = false;
}

bool CStreamLink::EndOpen()
{
    const WPX_Guard life(&m_lifeLock);
    m_opening = false;
    return !IsClosed();
}

bool CStreamLink::IsClosed() const
{
    const WPX_Guard guard(&m_lock);
    return m_closed;
}

int CStreamLink::OpenSession(TransMsgCallback onMessage, TransDataCallback onData)
{
    const WPX_Guard life(&m_lifeLock);
    ReleaseStreamObject();
    {
        const WPX_Guard guard(&m_lock);
        m_header.reset();
        m_dataArrived = false;
        m_dataSinceHeader = false;
    }

    const WPX_Guard calls(&m_pStreamBaseLock);
    const int session = Transport()->CreateSession(onMessage, onData, &m_front);
    if (session < 0)
        return -1;
    m_iStreamSession = session;
    CStreamRegistry::GetInstance().Register(session, *this);
    return session;
}

void CStreamLink::Mute()
{
    const WPX_Guard guard(&m_lock);
    m_receiver = {};
    m_closed = true;
    m_changed.NotifyAll();
}

void CStreamLink::Close(bool dropTransport)
{
    Mute();
    if (CStreamRegistry::IsInCallbackOf(m_front))
        return;

    const WPX_Guard life(&m_lifeLock);
    Mute(); // an open may have begun meanwhile
    if (!m_opening)
        ReleaseStreamObject();
    CStreamRegistry::GetInstance().WaitForCallbacks(*this);
    if (m_opening || !dropTransport)
        return;

    const WPX_Guard guard(&m_lock);
    if (m_pStreamBase)
        LOG_INFO("Destroy stream fetching object");
    m_pStreamBase.reset();
}

void CStreamLink::ReleaseStreamObject()
{
    WPX_Guard calls(&m_pStreamBaseLock);
    const int session = m_iStreamSession.exchange(-1);
    calls.Release();
    if (session < 0)
        return;

    LOG_INFO("Release Stream fetching resources, session:%d", session);
    const std::shared_ptr<CStreamBase> transport = Transport();
    transport->Stop(session);

    // Before the handle is freed, since the next session of any front may get it.
    CStreamRegistry& registry = CStreamRegistry::GetInstance();
    registry.Unregister(session, *this);
    registry.WaitForCallbacks(*this);
    transport->DestroySession(session);
}

void CStreamLink::SetEventWaitHeader(std::span<const uint8_t, kStreamHeaderSize> header)
{
    LOG_INFO("Set Event Wait Event");
    const WPX_Guard guard(&m_lock);
    std::copy(header.begin(), header.end(), m_header.emplace().begin());
    m_dataSinceHeader = false;
    m_changed.NotifyAll();
}

bool CStreamLink::SetEventWaitData()
{
    const WPX_Guard guard(&m_lock);
    if (std::exchange(m_dataSinceHeader, true))
        return false;
    LOG_INFO("Wait stream Data Event");
    m_dataArrived = true;
    m_changed.NotifyAll();
    return true;
}

bool CStreamLink::IsAborted() const
{
    return m_closed || m_front.IsExternalClose();
}

bool CStreamLink::WaitForHeader(std::chrono::milliseconds timeout)
{
    const WPX_Guard guard(&m_lock);
    return m_changed.WaitFor(m_lock, timeout, [&]() REQUIRES(m_lock) { return m_header || IsAborted(); });
}

bool CStreamLink::WaitForData(std::chrono::milliseconds timeout)
{
    const WPX_Guard guard(&m_lock);
    return m_changed.WaitFor(m_lock, timeout,
                             [&]() REQUIRES(m_lock) { return m_dataArrived || IsAborted(); });
}

bool CStreamLink::WaitForClose(std::chrono::milliseconds timeout)
{
    const WPX_Guard guard(&m_lock);
    return m_changed.WaitFor(m_lock, timeout, [&]() REQUIRES(m_lock) { return m_closed; });
}

void CStreamLink::Wake()
{
    const WPX_Guard guard(&m_lock);
    m_changed.NotifyAll();
}

std::optional<CStreamLink::Header> CStreamLink::GetHeader() const
{
    const WPX_Guard guard(&m_lock);
    return m_header;
}
