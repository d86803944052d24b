#include "api/PlayExInfo.h"

#include "core/Address.h"
#include "core/Text.h"

#include <cstddef>

// Hosts were compiled against this layout.
static_assert(offsetof(PlayExInfo, ISP) == 12);
static_assert(offsetof(PlayExInfo, clientId) == 64);
static_assert(offsetof(PlayExInfo, startTime) == 1088);
static_assert(offsetof(PlayExInfo, PermanentKeyMd5) == 1152);
static_assert(offsetof(PlayExInfo, UserName) == 1296);
static_assert(offsetof(PlayExInfo, vtmIP) == 1584);
static_assert(offsetof(PlayExInfo, userid) == 2160);
static_assert(offsetof(PlayExInfo, IsEncrypt) == 2352);
static_assert(offsetof(PlayExInfo, vtmPort) == 2360);
static_assert(offsetof(PlayExInfo, Serial) == 2369);
static_assert(offsetof(PlayExInfo, ChannelSerial) == 2497);
static_assert(offsetof(PlayExInfo, InternetCmdPort) == 2564);
static_assert(offsetof(PlayExInfo, casIP) == 2592);
static_assert(offsetof(PlayExInfo, P2PVer) == 2664);
static_assert(offsetof(PlayExInfo, P2PSwitch) == 2676);
static_assert(offsetof(PlayExInfo, useProxyVTDU) == 2808);
static_assert(offsetof(PlayExInfo, ProxyPlayEncrypt) == 2816);

namespace {
std::string Resolved(std::span<const char> host)
{
    return GetIpAddress(std::string(FieldText(host)).c_str());
}
} // namespace

DevInfoV17 DeviceOf(const PlayExInfo& info)
{
    DevInfoV17 device;
    device.Serial = FieldText(info.Serial);
    device.ChannelSerial = FieldText(info.ChannelSerial);
    device.InternetIP = FieldText(info.InternetIP);
    device.InnerIP = FieldText(info.InnerIP);
    device.UserName = FieldText(info.UserName);
    device.PermanentKey = FieldText(info.PermanentKey);
    device.PermanentKeyMd5 = FieldText(info.PermanentKeyMd5);
    device.ProxyPlayEncrypt = FieldText(info.ProxyPlayEncrypt);
    device.streamBizUrl = FieldText(info.streamBizUrl);

    device.ISP = info.ISP;
    device.Channel = info.Channel;
    device.ChannelType = info.ChannelType;
    device.ClientType = info.ClientType;
    device.StreamType = info.StreamType;
    device.TransProto = info.TransProto;
    device.InternetCmdPort = info.InternetCmdPort;
    device.InternetStreamPort = info.InternetStreamPort;
    device.InnerCmdPort = info.InnerCmdPort;
    device.InnerStreamPort = info.InnerStreamPort;
    device.devNATType = info.devNATType;
    device.OldP2PSwitch = info.OldP2PSwitch;
    device.P2PVer = info.P2PVer;
    device.useProxyVTDU = info.useProxyVTDU;
    device.noEncryptViaProxy = info.noEncryptViaProxy;

    device.IsEncrypt = info.IsEncrypt != 0;
    device.DirectPlayback_EndFlag = info.DirectPlayback_EndFlag != 0;
    device.P2PSwitch = info.P2PSwitch != 0;
    device.RetryNewP2P = info.RetryNewP2P != 0;
    return device;
}

ServerInfoV17 ServerOf(const PlayExInfo& info)
{
    return {
        .vtmIP = Resolved(info.vtmIP),
        .vtmPort = info.vtmPort,
        .casIP = Resolved(info.casIP),
        .casPort = info.casPort,
        .stunIP = Resolved(info.stunIP),
        .stunPort = info.stunPort,
        .tokenUrl = std::string(FieldText(info.tokenUrl)),
        .userid = std::string(FieldText(info.userid)),
    };
}
