#include "stream/P2PStreamStrategy.h"

#include "core/Log.h"

int CP2PStreamStrategy::StartGetStream(const Play& play)
{
    const char* sessionId = play.task.sessionId.c_str();
    LOG_INFO("SessionId:%s P2P Pre-Connection Strategy stream method = %d", sessionId,
             static_cast<int>(GetStreamVersion()));
    if (TryProxyFirst(play))
        return 0;

    LOG_INFO("SessionId:%s Streaming method : PRE_P2P", sessionId);
    if (_ChangeGetStream(play, StreamMethod::PreP2P) == 0)
        return 0;
    if (IsStopped(play, kExternallyClosed))
        return -1;
    if (IsOutOfResources())
    {
        LOG_ERROR("%s, CameraKey:%s_%d,strategy:3",
                  "No Available Streaming Resources, Switching to Forced VTDU V30",
                  play.task.device.Serial.c_str(), play.task.device.Channel);
        return ForceRelay(play, SwitchCause::NoPreConnection);
    }
    LOG_INFO("%s:%d, %s", "StartGetStream Streaming method ", static_cast<int>(GetStreamVersion()),
             " Switching to VTDU Streaming");
    return FallBackToRelay(play, SwitchCause::Fallback);
}
