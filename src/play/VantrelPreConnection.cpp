// Keeping a P2P link to a device ready.
#include "play/Vantrel.h"

#include "core/LastError.h"
#include "core/Log.h"

int CVantrel::StartPreConnection(const char* clientId, const DevInfoV17& device, const ServerInfoV17& server)
{
    if (!clientId)
    {
        LOG_ERROR("CVantrel::StartPreConnection parameter error");
        return Fail(QV_ERROR_BAD_ARGUMENT);
    }
    if (device.P2PSwitch)
        m_iVTDUSwitchP2P = SwitchType::PreConnection;
    return m_PreConnection.DoPreconnectionWithRetry({.clientId = clientId,
                                                     .streamType = QV_ROUTE_P2P,
                                                     .device = device,
                                                     .server = server,
                                                     .sessionId = SessionId()});
}

int CVantrel::StopPreConnection()
{
    m_PreConnection.Stop();
    return 0;
}

void CVantrel::PreparePunch()
{
    m_iPlayRoad = PlayRoad::V17;
    m_StreamTrans.SetSessionInfo(m_iPlayID, SessionId());

    // The punch closes a stream that has moved onto the old link, and no notice of that would come.
    if (m_bPlaying && m_StreamTrans.IsGetStreaming() && !m_StreamTrans.GetStreamBase() &&
        m_StreamTrans.GetViaStreamer() == StreamMethod::PreP2P)
        StartReconnect();
}

bool CVantrel::IsPreConnectionSucceed(const std::string& serial, int channel) const
{
    return m_StreamTrans.GetPreConnInterface().IsPreConnectionSucceed(serial, channel);
}
