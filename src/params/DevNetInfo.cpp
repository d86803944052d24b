#include "params/DevNetInfo.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/Text.h"
#include "params/DevInfoV17.h"
#include "params/JsonReader.h"

#include <vantrel/errors.h>

#include <corva.h>

namespace {
DevNetInfo ReadDevNetInfo(const CJsonReader& item)
{
    DevNetInfo device;
    item.Text("DevSerial", device.DevSerial);
    item.Text("ClientSession", device.ClientSession);
    item.Text("CasIp", device.CasIp);
    item.Integer("CASPort", device.CASPort);
    item.Text("LocalIP", device.LocalIP);
    item.Integer("LocalCmdPort", device.LocalCmdPort);
    item.Text("NatIp", device.NatIp);
    item.Integer("NatCmdPort", device.NatCmdPort);
    item.Integer("NatType", device.NatType);
    return device;
}
} // namespace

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

int ParserJsonDeviceNetInfos(const char* json, std::vector<DevNetInfo>& devices)
{
    Json::Value root;
    if (!ParseJson(json, root))
        return QV_ERROR_JSON_PARSE;
    const CJsonReader document(root);
    const Json::Value& items = document.Member("deviceInfoArray");
    if (document.Failed() || (!items.isArray() && !items.isNull()))
        return QV_ERROR_JSON_PARSE;

    for (const Json::Value& item : items)
    {
        if (!item.isObject())
        {
            LOG_ERROR("Formatting - Failed to capture parsing information");
            return QV_ERROR_JSON_PARSE;
        }
        devices.push_back(ReadDevNetInfo(CJsonReader(item)));
    }
    return 0;
}
