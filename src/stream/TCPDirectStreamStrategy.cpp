#include "stream/TCPDirectStreamStrategy.h"

#include "core/Log.h"

int CTCPDirectStreamStrategy::StartGetStream(const Play& play)
{
    const char* sessionId = play.task.sessionId.c_str();
    LOG_INFO("SessionId:%s TCP-Direct Strategy stream method = %d", sessionId,
             static_cast<int>(GetStreamVersion()));
    if (TryProxyFirst(play) || _ChangeGetStream(play, StreamMethod::Direct) == 0)
        return 0;
    if (IsStopped(play))
        return -1;

    LOG_INFO("SessionId:%s, %s:%d, %s", sessionId,
             "Stream attempt failed, current method:", static_cast<int>(GetStreamVersion()),
             "Trying to switch to pre-P2P connection");
    if (IsOutOfResources())
    {
        LOG_ERROR("SessionId:%s %s, CameraKey:%s_%d,strategy:2", sessionId,
                  "No available stream resources, switching to forced VTDU", play.task.device.Serial.c_str(),
                  play.task.device.Channel);
        return ForceRelay(play, SwitchCause::Fallback);
    }

    if (HasPreConnection(play, DeviceKey(play.task.device)))
    {
        LOG_INFO(
            "SessionId:%s Streaming method : PRE_P2P Pre-connection established, attempting pre-P2P streaming",
            sessionId);
        if (_ChangeGetStream(play, StreamMethod::PreP2P) == 0)
            return 0;
    }
    else
    {
        LOG_INFO("SessionId:%s Pre-connection not established or incomplete or failed or playback business",
                 sessionId);
    }
    if (IsStopped(play))
        return -1;

    LOG_INFO("%s:%d, %s", "Stream attempt failed, current method:", static_cast<int>(GetStreamVersion()),
             "转vtdu取流");
    return FallBackToRelay(play, SwitchCause::Fallback);
}
