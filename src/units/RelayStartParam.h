#pragma once

#include <cstddef>
#include <cstdint>

enum class RelayStreamKind : uint32_t
{
    Live = 0,
    Playback = 1,
    Download = 2
};

// Everything that a relay stream is started with. Zero it, then fill its texts with CopyText.
struct RelayStartParam
{
    RelayStreamKind kind;
    uint32_t clientType;
    uint32_t clientIspType;
    uint32_t streamType;
    char serial[128];
    uint32_t reserved1;
    uint32_t channel;
    char channelText[128];
    uint32_t reserved2;
    uint32_t authType;
    char vtmAddress[128];
    uint16_t vtmPort;
    uint16_t reserved3;
    char extension[129];
    uint8_t encrypt;
    char publicKey[128]; // Base64
    uint8_t keyVersion;
    char playbackSerial[128];
    uint8_t reserved4;
    char streamTag[64];
    uint8_t reserved5;
    char beginTime[17];
    char endTime[17];
    int32_t proxyCount;
    uint8_t reserved6[129];
    char pds[1025];
    uint8_t forceProxy;
    uint8_t reserved7[389];
    uint32_t supportSeek2Playback;
    char sessionId[128];
    uint32_t reserved8;
};
static_assert(sizeof(RelayStartParam) == 2592 && offsetof(RelayStartParam, vtmAddress) == 288 &&
              offsetof(RelayStartParam, encrypt) == 549 && offsetof(RelayStartParam, streamTag) == 808 &&
              offsetof(RelayStartParam, beginTime) == 873 && offsetof(RelayStartParam, pds) == 1041 &&
              offsetof(RelayStartParam, supportSeek2Playback) == 2456);
