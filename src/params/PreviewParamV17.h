#pragma once

#include "params/DevInfoV17.h"
#include "params/PlayKinds.h"
#include "params/ServerInfoV17.h"

#include <cstdint>
#include <string>

// One request to play a device's stream. A plain value: a copy shares nothing with its source.
struct PreviewParamV17
{
    void* window = nullptr; // null: no player, the stream goes to the data callback only
    std::string startTime;
    std::string stopTime;
    std::string clientId;
    std::string operationId; // a new GUID for each request
    uint32_t streamType = 0; // the host's choice of routes
    DirectKind directKind = DirectKind::Lan;
    BusinessClass businessClass = BusinessClass::Playback;
    BusinessType businessType = BusinessType::Preview;
    DevInfoV17 device;
    ServerInfoV17 server;
    std::string sessionId; // the host's own name for the session, for the log
};
