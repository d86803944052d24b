#pragma once

#include <cstdint>
#include <string>

// How the URL road reaches a device.
enum class UrlStreamKind : uint32_t
{
    Direct = 0,
    Relay = 2,
    P2P = 3,
    Automatic = 255,
};

// One request to play a URL or a local file. A text that the host did not give is empty.
struct UrlPlayTask
{
    void* window = nullptr;

    std::string url;
    std::string authentication;
    uint32_t linkMode = 0;
    std::string startTime;
    std::string stopTime;
    std::string serverInfo;
    UrlStreamKind forcedKind = UrlStreamKind::Automatic;

    std::string fileName;
    uint32_t startPositionMs = 0;
    std::string key;
};
