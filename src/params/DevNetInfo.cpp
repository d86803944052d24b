#include "params/DevNetInfo.h"

#include "core/Text.h"
#include "params/DevInfoV17.h"

#include <corva.h>

DevNetInfo MakeDevNetInfo(const std::string& clientSession, const ServerAddr& casServer,
                          const DevAddrInfo& device)
{
    return {
        .DevSerial = device.Serial,
        .ClientSession = clientSession,
        .CasIp = std::string(FieldText(casServer.ip)),
        .CASPort = casServer.port,
        .LocalIP = device.InnerIP,
        .LocalCmdPort = device.InnerCmdPort,
        .NatIp = device.InternetIP,
        .NatCmdPort = device.InternetCmdPort,
        .NatType = device.devNATType,
    };
}
