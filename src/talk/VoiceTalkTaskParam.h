#pragma once

#include "params/VoiceTalkInfo.h"

#include <corva_records.h>

#include <string>

// The most that the talk client takes of a client id, a token or a URL.
constexpr size_t kLongestTalkText = 1023;

// What the start of a talk works on.
struct VoiceTalkTaskParam
{
    VoiceTalkDeviceInfoV17 device;
    VoiceTalkServerInfoV17 server;
    std::string clientId;
    OperationCodeInfo operationCode{};
};
