#include "stream/SpecifiedStreamStrategy.h"

#include "core/Log.h"

int CSpecifiedStreamStrategy::StartGetStream(const Play& play)
{
    const StreamMethod method = GetStreamVersion();
    LOG_INFO("SessionId:%s Force VTDU Strategy  stream method = %d", play.task.sessionId.c_str(),
             static_cast<int>(method));
    play.front.SetSwitchCause(SwitchCause::Forced);
    const int result = _ChangeGetStream(play, method);
    if (result == 0 || method == StreamMethod::Relay)
        return result;
    if (IsStopped(play, kExternallyClosed))
        return -1;

    LOG_INFO("%s:%d, %s ,SessionId:%s", "Streaming Failed Method", static_cast<int>(method),
             "Switching to vtdu Stream fetching", play.task.sessionId.c_str());
    return FallBackToRelay(play, SwitchCause::NothingElse);
}
