#include "stream/SyncStreamStrategy.h"

#include "core/Log.h"

int CSyncStreamStrategy::PrepareGetStream(PreviewParamV17& task)
{
    LOG_INFO("SessionId:%s PrepareGetStream AUTO-Judge StreamType", task.sessionId.c_str());
    if (TCPStreamVersion(task) != 0)
        return -1;
    if (GetStreamVersion() == StreamMethod::Relay)
        OldP2PStreamVersion(task);
    return 0;
}

int CSyncStreamStrategy::StartGetStream(const Play& play)
{
    const char* sessionId = play.task.sessionId.c_str();
    LOG_INFO("SessionId:%s Sync-Judge Strategy  stream method = %d", sessionId,
             static_cast<int>(GetStreamVersion()));
    const StreamMethod method = JudgedMethod();
    if (TryProxyFirst(play))
        return 0;

    bool tried = method != StreamMethod::Relay;
    if (tried)
    {
        LOG_INFO("%s:%d", "Network type detected as non-RTSP, attempting direct connection, stream type is",
                 static_cast<int>(method));
        if (_ChangeGetStream(play, method) == 0)
            return 0;
    }
    if (IsStopped(play))
        return -1;

    if (HasPreConnection(play, play.task.device.Serial))
    {
        LOG_INFO("Pre-P2P already build, try pre-p2p get stream.");
        tried = true;
        if (_ChangeGetStream(play, StreamMethod::PreP2P) == 0)
            return 0;
    }
    else
    {
        LOG_INFO("SessionId:%s Pre-P2P not established", sessionId);
    }
    if (IsStopped(play))
        return -1;

    if (tried)
        LOG_ERROR("%s:%d, %s", "Stream attempt failed, current method is",
                  static_cast<int>(GetStreamVersion()), "Switching to VTDU streaming");
    else
        LOG_INFO("SessionId:%s Not attempting direct connection, using VTDU to get stream", sessionId);
    return FallBackToRelay(play, UpdateVtduSwitchCause(play, tried));
}
