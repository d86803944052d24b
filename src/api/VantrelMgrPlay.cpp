// The operations on a play that do more than forward.
#include "api/VantrelMgr.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/Text.h"
#include "services/StreamKey.h"

namespace {
BusinessType BusinessTypeOf(int playType)
{
    switch (playType)
    {
    case QV_PLAY_LIVE:
        return BusinessType::Preview;
    case QV_PLAY_PLAYBACK:
        return BusinessType::Playback;
    case QV_PLAY_P2P_DOWNLOAD:
        return BusinessType::P2PDownload;
    case QV_PLAY_CACHED_PLAYBACK:
        return BusinessType::CachePlayback;
    default:
        return BusinessType::Download;
    }
}

// Shows two characters at most.
std::string Hinted(std::string_view secret)
{
    return Masked(secret.substr(0, 4));
}

void LogDescriptions(const DevInfoV17& device, const ServerInfoV17& server)
{
    LOG_INFO("Serial:%s, SuperSerial:%s, ChannelSerial:%s, Channel:%u, ChannelType:%d, StreamType:%u, "
             "RecordType:%d, Internet:%s:%u/%u, Inner:%s:%u/%u, devNATType:%u, ISP:%u",
             device.Serial.c_str(), device.SuperSerial.c_str(), device.ChannelSerial.c_str(), device.Channel,
             device.ChannelType, device.StreamType, device.RecordType, device.InternetIP.c_str(),
             device.InternetCmdPort, device.InternetStreamPort, device.InnerIP.c_str(), device.InnerCmdPort,
             device.InnerStreamPort, device.devNATType, device.ISP);
    LOG_INFO("P2PSwitch:%d, OldP2PSwitch:%d, P2PVer:%d, DirectSwitch:%d, useProxyVTDU:%d, VtduTimeLimit:%d, "
             "IsEncrypt:%d, UserName:%s, PermanentKey:%s, PermanentKeyMd5:%s, ProxyPlayEncrypt:%s",
             device.P2PSwitch, device.OldP2PSwitch, device.P2PVer, device.DirectSwitch, device.useProxyVTDU,
             device.VtduTimeLimit, device.IsEncrypt, Hinted(device.UserName).c_str(),
             Hinted(device.PermanentKey).c_str(), Hinted(device.PermanentKeyMd5).c_str(),
             Hinted(device.ProxyPlayEncrypt).c_str());
    LOG_INFO("vtm:%s:%u, cas:%s:%u, stun:%s:%u, userid:%s", server.vtmIP.c_str(), server.vtmPort,
             server.casIP.c_str(), server.casPort, server.stunIP.c_str(), server.stunPort,
             Hinted(server.userid).c_str());
}
} // namespace

int CVantrelMgr::ParseDescriptions(const char* deviceJson, const char* serverJson, DevInfoV17& device,
                                   ServerInfoV17& server)
{
    if (ParserJsonDeviceInfo(deviceJson, device) != 0)
    {
        LOG_ERROR("设备信息解析失败");
        return -1;
    }
    if (ParserJsonServerInfo(serverJson, server) != 0)
    {
        LOG_ERROR("服务器信息解析失败");
        return -1;
    }
    return 0;
}

int CVantrelMgr::StartPlay_V17(int index, void* window, const char* clientId, int playType,
                               const char* deviceJson, const char* serverJson, const char* startTime,
                               const char* stopTime, uint32_t streamType)
{
    if (!deviceJson || !serverJson || !clientId)
    {
        LOG_ERROR("INFORMATION pointer ERROR szDevInfo:%p,szServerInfo:%p,szClientId:%p", deviceJson,
                  serverJson, clientId);
        return Fail(QV_ERROR_BAD_ARGUMENT);
    }

    DevInfoV17 device;
    ServerInfoV17 server;
    if (ParseDescriptions(deviceJson, serverJson, device, server) != 0)
        return -1;
    return StartPlay_V17(index, window, clientId, playType, std::move(device), server, startTime, stopTime,
                         streamType);
}

int CVantrelMgr::StartPlay_V17(int index, void* window, const char* clientId, int playType, DevInfoV17 device,
                               const ServerInfoV17& server, const char* startTime, const char* stopTime,
                               uint32_t streamType)
{
    const SessionRef session = Find(index);
    if (!session)
        return -1;
    LOG_INFO("iIndex:%d, ClientId:%s, PlayType:%d, StreamType:%u, StartTime:%s, StopTime:%s", index,
             Hinted(clientId).c_str(), playType, streamType, startTime ? startTime : "NULL",
             stopTime ? stopTime : "NULL");
    LogDescriptions(device, server);

    if (playType != QV_PLAY_LIVE && (IsEmpty(startTime) || IsEmpty(stopTime)))
    {
        LOG_ERROR("回放或者下载,时间不能为空");
        return -1;
    }

    const KeyResolution key = ResolveDeviceKey(device);
    if (key == KeyResolution::Missing)
    {
        SendHostMessage(index, QV_MSG_PLAY_EXCEPTION, QV_ERROR_NO_DEVICE_KEY);
        return 0;
    }
    if (key == KeyResolution::Resolved)
        SendHostMessage(index, QV_MSG_KEY_RESOLVED, GetSDKLastError());

    return Conclude(index, "StartPlay",
                    session->StartPlay_V17(window, clientId, BusinessTypeOf(playType), device, server,
                                           startTime, stopTime, streamType));
}

int CVantrelMgr::StartPlay(int index, const char* url, const char* auth, int linkMode, void* window,
                           const char* startTime, const char* stopTime, const char* serverInfo,
                           UrlStreamKind forcedKind)
{
    return Forward(index, [&](CVantrel& session) {
        return Conclude(
            index, "StartPlay",
            session.StartPlay(url, auth, linkMode, window, startTime, stopTime, serverInfo, forcedKind));
    });
}

int CVantrelMgr::StopPlay(int index)
{
    return Forward(index, [](CVantrel& session) { session.StopPlay(); });
}

int CVantrelMgr::StopPlay_V17(int index)
{
    LOG_INFO("StopPlay_V17 start, iIndex:%d", index);
    const int result = Forward(index, [](CVantrel& session) { session.StopPlay_V17(); });
    LOG_INFO("StopPlay_V17 end, iIndex:%d", index);
    return result;
}

int CVantrelMgr::GetPlayOperationId(int index, std::string& operationId)
{
    return Forward(index, [&](CVantrel& session) {
        LOG_INFO("GetPlayOperationId, iIndex:%d", index);
        return Conclude(index, "GetPlayOperationId", session.GetPlayOperationId(operationId));
    });
}

int CVantrelMgr::SetDecPos(int index, unsigned positionMs)
{
    const SessionRef session = Find(index);
    return session && session->HasPlayerPort() ? session->SetDecPos(positionMs) : Fail(QV_ERROR_BAD_ARGUMENT);
}

int CVantrelMgr::OpenSound(int index)
{
    return Forward(index, [&](CVantrel& session) {
        const int result = session.OpenSound();
        if (result != 0)
            return result;
        for (const SessionRef& other : SelectSessions([&](CVantrel& each) { return &each != &session; }))
            other->YieldSound();
        return 0;
    });
}
