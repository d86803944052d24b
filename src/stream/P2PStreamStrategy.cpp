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
    if (IsStopped(play))
        return -1;
    if (IsOutOfResources())
        return ForceRelay(play, SwitchCause::NoPreConnection, kStrategyPreConnection);
    return FallBackToRelay(play, SwitchCause::Fallback);
}
