#include "stream/StreamRequest.h"

#include "core/Crypto.h"
#include "services/StunInfoMgr.h"

StreamOpenParam::StreamOpenParam(const PreviewParamV17& task, StreamMethod streamMethod)
    : method(streamMethod), device(task.device), server(task.server), clientId(task.clientId),
      playStreamType(task.streamType), directKind(task.directKind),
      clientNatType(CStunInfoMgr::GetInstance().DetectedNatType())
{
    if (task.businessType == BusinessType::Playback || task.businessType == BusinessType::Download ||
        task.businessType == BusinessType::P2PDownload)
    {
        businessClass = task.businessClass;
        startTime = task.startTime;
        stopTime = task.stopTime;
    }
}

bool StreamOpenParam::SupportsEcdh() const
{
    return SupportEcdh(device.SupportECDH, IsPlayback() ? EcdhLink::Playback : EcdhLink::Live);
}

LinkType StreamOpenParam::GetLinkType() const
{
    switch (method)
    {
    case StreamMethod::Direct:
        return LinkType::Direct;
    case StreamMethod::P2P:
    case StreamMethod::PreP2P:
        return LinkType::P2P;
    case StreamMethod::Demo:
        return LinkType::Demo;
    case StreamMethod::ReverseDirect:
        return LinkType::ReverseDirect;
    default:
        return LinkType::None;
    }
}

const std::string& StreamOpenParam::DeviceAddress() const
{
    return directKind == DirectKind::Lan ? device.InnerIP : device.InternetIP;
}

uint32_t StreamOpenParam::CommandPort() const
{
    return directKind == DirectKind::Lan ? device.InnerCmdPort : device.InternetCmdPort;
}

uint32_t StreamOpenParam::StreamPort() const
{
    return directKind == DirectKind::Lan ? device.InnerStreamPort : device.InternetStreamPort;
}

const std::string& StreamOpenParam::LinkSerial() const
{
    return device.ChannelSerial.empty() ? device.Serial : device.ChannelSerial;
}

std::string StreamOpenParam::KeyDigest() const
{
    return device.IsEncrypt && !device.PermanentKeyMd5.empty() ? device.PermanentKeyMd5 : "NULL";
}

const std::string& DeviceKey(const DevInfoV17& device)
{
    return device.SuperSerial.empty() ? device.Serial : device.SuperSerial;
}
