#include "stream/TCPSyncStreamStrategy.h"

#include "core/Log.h"

int CTCPSyncStreamStrategy::PrepareGetStream(PreviewParamV17& task)
{
    if (GetStreamVersion() == StreamMethod::Relay)
        return 0;
    LOG_INFO("SessionId:%s PrepareGetStream Sync-TCP Direct Judge ", task.sessionId.c_str());
    return TCPStreamVersion(task);
}

int CTCPSyncStreamStrategy::StartGetStream(const Play& play)
{
    const char* sessionId = play.task.sessionId.c_str();
    const StreamMethod method = GetStreamVersion();
    LOG_INFO("SessionId:%s Sync-TCP-Direct-Judge Strategy stream method = %d", sessionId,
             static_cast<int>(method));
    if (TryProxyFirst(play))
        return 0;

    bool tried = method != StreamMethod::Relay;
    if (tried)
    {
        LOG_INFO("SessionId:%s %s:%d", sessionId,
                 "Network type judged non-VTDU, attempting direct connection, Streaming method :",
                 static_cast<int>(method));
        if (_ChangeGetStream(play, method) == 0)
            return 0;
    }
    if (IsStopped(play))
        return -1;
    if (IsOutOfResources())
    {
        LOG_INFO("SessionId:%s %s, CameraKey:%s_%d,strategy:5", sessionId,
                 "No stream resources, directly switch to forced vtdu Streaming method : VTDU_V30",
                 play.task.device.Serial.c_str(), play.task.device.Channel);
        return ForceRelay(play, UpdateVtduSwitchCause(play, tried));
    }

    LOG_INFO("SessionId:%s Preview mode, checking pre-connection availability", sessionId);
    if (HasPreConnection(play, DeviceKey(play.task.device)))
    {
        tried = true;
        if (_ChangeGetStream(play, StreamMethod::PreP2P) == 0)
        {
            LOG_INFO("SessionId:%s Stream via pre-connection succeeded", sessionId);
            return 0;
        }
        if (IsStopped(play))
            return -1;
    }
    return FallBackToRelay(play, UpdateVtduSwitchCause(play, tried));
}
