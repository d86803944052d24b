#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct XmlServerEntry
{
    std::string address; // dotted IPv4, or empty
    int32_t port = 0;
};

// The servers of a "ServerInfo" document, in document order.
struct XmlServerLists
{
    std::vector<XmlServerEntry> stun;
    std::vector<XmlServerEntry> relay;
};

// What the URL road knows of a device and its servers: the host's document, and the fields of the URL.
struct XmlServerInfo
{
    XmlServerLists servers;
    std::string trvAddress;
    int32_t trvPort = 0;
    int32_t deviceNatType = 0;
    bool inLan = false;
    std::string serial;
    int32_t channel = 0;
    std::string publicAddress;
    int32_t publicHttpPort = 0;
    std::string lanAddress;
    std::string lanText;
    int32_t lanHttpPort = 0;
    int32_t relayNumber = 0;
    int32_t streamType = 0; // live: 0 main, 1 sub stream; playback: 1 by time, 0 by file
    std::string rtspAddress;
    int32_t rtspPort = 0;
};

// Replaces the lists with the document's servers, their names resolved anew. 0, or -1 with
// QV_ERROR_BAD_ARGUMENT (null text), QV_ERROR_XML_PARSE or QV_ERROR_XML_CONTENT and the lists unchanged.
int ParseXmlServerLists(const char* xml, XmlServerLists& servers);
