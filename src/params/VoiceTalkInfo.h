#pragma once

#include <cstdint>
#include <string>

// The device of a voice talk. A field is named as its JSON key.
struct VoiceTalkDeviceInfoV17
{
    uint32_t InternetCmdPort = 0;
    uint32_t InternetStreamPort = 0;
    uint32_t InnerCmdPort = 0;
    uint32_t InnerStreamPort = 0;
    uint32_t NATType = 0;
    uint32_t Channel = 0;
    uint32_t AudioType = 0;
    uint32_t ISP = 0;
    uint32_t ClientType = 0;
    std::string InternetIP;
    std::string InnerIP;
    std::string Serial;
    std::string SupportECDH;
    std::string Token;
    int32_t RealChannel = -1;
    std::string TraceId; // no JSON key fills it
};

// The servers of a voice talk, and the audio devices that it should use.
struct VoiceTalkServerInfoV17
{
    uint32_t ttsPort = 0;
    uint32_t casPort = 0;
    uint32_t TalkType = 0; // 1: the device speaks GB/T 28181
    std::string ttsIP;
    std::string casIP;
    std::string tokenUrl;
    std::string tokenAuthUrl; // no JSON key fills it
    std::string UUID;         // the machine signature when the host gives none
    int32_t PublicKeyVer = 0;
    std::string PublicKey;
    std::string Capture;
    std::string TalkPlay;
};

// 0; -1 without a code for a null text; -1 with QV_ERROR_JSON_PARSE otherwise.
int ParserJsonVoiceTalkDeviceInfoV17(const char* json, VoiceTalkDeviceInfoV17& device);
int ParserJsonVoiceTalkServerInfoV17(const char* json, VoiceTalkServerInfoV17& server);
