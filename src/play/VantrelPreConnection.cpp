// Keeping a P2P link to a device ready.
#include "play/Vantrel.h"

#include "core/LastError.h"

int CVantrel::StartPreConnection(const char*, const DevInfoV17&, const ServerInfoV17&)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::StopPreConnection()
{
    return 0;
}

bool CVantrel::IsPreConnectionSucceed(const std::string& serial, int channel) const
{
    return m_StreamTrans.GetPreConnInterface().IsPreConnectionSucceed(serial, channel);
}

void CVantrel::ReBuildP2PPreConnection() {}

void CVantrel::StopPreConnectionThreads() {}
