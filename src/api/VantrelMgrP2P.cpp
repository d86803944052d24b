// Pre-connections, the P2P key, and the decision which sessions move to a better route.
#include "api/VantrelMgr.h"

#include "core/Log.h"
#include "core/Text.h"
#include "params/P2PV3Config.h"
#include "units/CorvaUnitMgr.h"

int CVantrelMgr::SetP2PV3ConfigInfo(const char* json)
{
    P2PV3KeyConfig config{};
    if (ParserJsonP2PV3Config(json, config) != 0)
        return -1;
    CCorvaUnitMgr::GetInstance().SetP2PV3ConfigInfo(config);
    return 0;
}

int CVantrelMgr::StartPreConnection(int index, const char* clientId, const char* deviceJson,
                                    const char* serverJson, const char* p2pServerJson)
{
    const SessionRef session = Find(index);
    if (!session)
        return -1;
    LOG_INFO("Pre-connection punching started, iIndex:%d, ClientId:%s", index, Masked(clientId).c_str());

    DevInfoV17 device;
    if (ParserJsonDeviceInfo(deviceJson, device) != 0)
    {
        LOG_ERROR("Device information parsing failed");
        return -1;
    }
    ServerInfoV17 server;
    if (ParserJsonServerInfo(serverJson, server) != 0)
    {
        LOG_ERROR("Server information parsing failed");
        return -1;
    }

    // Whatever could be read replaces the device's list: a pre-connection can do without one.
    if (!IsEmpty(p2pServerJson))
    {
        std::vector<ServerAddr> p2pServers;
        ParserJsonP2PServerInfo(p2pServerJson, p2pServers);
        CCorvaUnitMgr::GetInstance().SetP2PConfig(device.Serial, std::move(p2pServers));
    }
    return Conclude(index, "StartPreConnection", session->StartPreConnection(clientId, device, server));
}

int CVantrelMgr::StopPreConnection(int index)
{
    return Forward(index, [&](CVantrel& session) {
        return Conclude(index, "StopPreConnection", session.StopPreConnection());
    });
}

void CVantrelMgr::PostDeviceSwitchTask(const std::string& serial, int channel, SwitchType type)
{
    TaskQueue().AddTask(std::make_unique<DeviceSwitchTask>(DeviceSwitchTask{serial, channel, type}),
                        TaskType::DeviceSwitch);
}

void CVantrelMgr::StartDeviceSwitch(const std::string& serial, int channel, SwitchType type)
{
    const auto& isPreConnected = CCorvaUnitMgr::GetInstance().GetCorvaAPI().Corva_isPreConnectionSucceed;
    const bool preConnected = isPreConnected && isPreConnected(serial.c_str(), channel);
    LOG_INFO("Is device hole punching enabled:%d, serial:%s, channel:%d", preConnected, serial.c_str(),
             channel);

    const auto moves = [&](CVantrel& session) {
        if (type == SwitchType::Direct)
            return session.IsVTDUTransmittingForSerial(serial);
        return type == SwitchType::PreConnection && session.IsSameDevice(serial, channel, preConnected);
    };
    for (const SessionRef& session : SelectSessions(moves))
        session->CreateSwitchTask(serial, type);
}
