#pragma once

#include <cstdint>
#include <string>

// One channel of a device, as the host describes it. A field is named as its JSON key.
struct DevInfoV17
{
    uint32_t ISP = 0;
    int32_t ChannelType = 1;
    int32_t RecordType = -1;
    int32_t VtduTimeLimit = 0; // seconds of relay viewing; 0 or less: no limit
    int32_t useProxyVTDU = 0;
    int32_t noEncryptViaProxy = 0;
    int32_t ClientType = 0;
    int32_t OldP2PSwitch = 0;
    int32_t SupportNat34 = 0;
    int32_t MaxChannel = 0;
    int32_t P2PVer = 0;
    int32_t StreamAuthType = 0;
    int32_t P2PKeyVer = 0;
    bool IsEncrypt = true;
    bool P2PSwitch = false;
    bool RetryNewP2P = true;
    bool V3Playback = false;
    bool DirectPlayback_EndFlag = false;
    uint32_t InternetCmdPort = 0;
    uint32_t InternetStreamPort = 0;
    uint32_t InnerCmdPort = 0;
    uint32_t InnerStreamPort = 0;
    uint32_t devNATType = 0;
    uint32_t Channel = 0;
    uint32_t StreamType = 1;
    uint32_t TransProto = 1;
    std::string Serial;
    std::string InternetIP;
    std::string InnerIP;
    std::string PermanentKeyMd5;
    std::string PermanentKey;
    std::string UserName;
    std::string ChannelSerial; // the channel's own device
    std::string videoScale;
    std::string streamBizUrl;
    std::string ProxyPlayEncrypt;
    std::string P2PLinkKey;
    std::string StrChannelNo;
    std::string SuperSerial; // the recorder that carries the channel
    std::string ClientVersion = "1,0,0,0";
    std::string SupportECDH;
    std::string Token;
    int32_t FastStream = 0;
    int32_t CloseKeyAuth = 0;
    int32_t RcType = 0;
    int32_t Finterval = 0;
    int32_t SupportSeek2Playback = 0;

    // No JSON key fills these.
    int32_t P2PCheckInterval = 0;
    int32_t DirectSwitch = 0;     // 1: a relay preview may move to a direct route
    int32_t ProxyCount = 0;       // 1 asks the proxy relay for two proxies, any other value for one
    int32_t ProxyStopSwitch = 0;  // 1: a preview may move away from the proxy relay
    int32_t ProxyFirstSwitch = 0; // 1: the strategies try the proxy relay before their own first method
    int32_t vl = 0;               // sent in the relay stream request
    uint8_t StreamFlag = 0;       // copied into the stream parameters
};

// The part of a device description that the direct-connection check needs.
struct DevAddrInfo
{
    std::string Serial;
    std::string InnerIP;
    uint32_t InnerCmdPort = 0;
    std::string InternetIP;
    uint32_t InternetCmdPort = 0;
    uint32_t devNATType = 0;
};

inline DevAddrInfo AddressesOf(const DevInfoV17& device)
{
    return {device.Serial,     device.InnerIP,         device.InnerCmdPort,
            device.InternetIP, device.InternetCmdPort, device.devNATType};
}

// Like every ParserJson function, these fill a freshly constructed record and return 0, or -1 with
// QV_ERROR_JSON_PARSE, after which the record is to be discarded. None of them logs its text.
int ParserJsonDeviceInfo(const char* json, DevInfoV17& device);
int ParserJsonDeviceInfo(const char* json, DevAddrInfo& device);
