// The covers of the recordings on a device. The link stays until the host closes or replaces it.
#include "play/Vantrel.h"

int CVantrel::GetlocalRecordCover(const LocalRecordDevInfo& request)
{
    if (request.Reconnect == 1)
        LocalRecordCoverDisconnect();
    WPX_Guard guard(&m_CoverLock);
    return LocalRecordCoverConnect(request) == -1 ? -1 : GetlocalRecordCoverEx(request);
}

int CVantrel::GetlocalRecordCoverEx(const LocalRecordDevInfo& request)
{
    WPX_Guard guard(&m_CoverLock);
    return m_pCoverLink ? m_pCoverLink->Request(request) : -1;
}

int CVantrel::LocalRecordCoverConnect(const LocalRecordDevInfo& request)
{
    WPX_Guard guard(&m_CoverLock);
    if (!m_pCoverLink)
        m_pCoverLink = CCoverLink::Open(request, m_iPlayID, m_HostCallbacks);
    return m_pCoverLink ? m_pCoverLink->Handle() : -1;
}

int CVantrel::LocalRecordCoverDisconnect()
{
    WPX_Guard guard(&m_CoverLock);
    std::unique_ptr<CCoverLink> link = std::move(m_pCoverLink);
    guard.Release();
    link.reset();
    return 0;
}
