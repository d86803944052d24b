#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DevAddrInfo;
struct ServerAddr;

// Where a device can be reached, and what the device network cache has found out about it.
struct DevNetInfo
{
    std::string DevSerial;
    std::string ClientSession;
    std::string CasIp;
    std::string SuperSerial; // the device through which this one is reached
    uint32_t CASPort = 0;
    std::string LocalIP;
    uint32_t LocalCmdPort = 0;
    std::string NatIp;
    uint32_t NatCmdPort = 0;
    uint32_t NatType = 0;

    // Set by the cache only.
    bool bIsLan = false;
    bool bIsUpnp = false;
    bool bLanFailed = false; // a direct open through the LAN has failed since the last check
    bool bUpnpFailed = false;

    const std::string& CacheKey() const { return SuperSerial.empty() ? DevSerial : SuperSerial; }
};

DevNetInfo MakeDevNetInfo(const std::string& clientSession, const ServerAddr& casServer,
                          const DevAddrInfo& device);

// Reads {"deviceInfoArray": [...]}, which registers devices for the background checks. 0, or
// QV_ERROR_JSON_PARSE itself, without setting the last error; `devices` then holds those before the fault.
int ParserJsonDeviceNetInfos(const char* json, std::vector<DevNetInfo>& devices);
