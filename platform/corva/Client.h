// The cloud access client, as a front over the simulated cameras: what its functions share.
#pragma once

#include "cameras/Field.h"
#include "cameras/Network.h"
#include "corva/Session.h"

namespace corva {
using cameras::Endpoint;
using cameras::TextOf;

inline std::string Endpoint(const ServerAddr& server)
{
    return Endpoint(server.ip, server.port);
}

inline std::string TextOf(const char* text, size_t length)
{
    return text ? std::string(text, length) : std::string();
}

// Makes a CorvaError the thread's last, and returns 0 or -1.
int Result(int error);

// Null when the handle is not open.
std::shared_ptr<Session> FindSession(int handle);

// Runs an action that returns a CorvaError.
template <class Action>
int WithSession(int handle, Action action)
{
    const auto session = FindSession(handle);
    return Result(session ? action(*session) : CORVA_ERROR_SESSION);
}

// Runs an action that returns a Verdict.
template <class Action>
int WithPlayback(int handle, Action action)
{
    return WithSession(handle, [&](Session& session) -> int {
        const auto playback = session.Slot().Open<PlaybackLink>();
        return playback ? ErrorOf(action(*playback)) : CORVA_ERROR_SESSION;
    });
}

int StopSession(int handle);

// 0, or why the camera refuses them.
int CheckCredentials(const Camera& camera, const char* operationCode, const char* key);
} // namespace corva
