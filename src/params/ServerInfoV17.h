#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CJsonReader;
struct ServerAddr;

// One address of the relay-address service.
struct VtmAddr
{
    std::string addr; // dotted IPv4, or empty
    int32_t port = 0;

    bool operator==(const VtmAddr&) const = default;
};

// The servers of the user's cloud. A field is named as its JSON key; addresses are resolved.
struct ServerInfoV17
{
    std::string vtmIP; // keeps the host's text when that does not resolve
    uint32_t vtmPort = 0;
    std::string casIP;
    uint32_t casPort = 0;
    std::string stunIP;
    uint32_t stunPort = 0;
    std::string tokenUrl;
    std::string userid;
    int32_t PublicKeyVer = 0;
    std::string PublicKey;
    std::vector<VtmAddr> vtmBackups;

    // No JSON key fills these.
    std::string vtmBackUpIp;
    uint32_t vtmBackUpPort = 0;
    std::string tokenAuthUrl;
    int32_t vip = 0; // sent in the relay stream request
};

// 0, or -1 with QV_ERROR_JSON_PARSE. A name that does not resolve is no failure.
int ParserJsonServerInfo(const char* json, ServerInfoV17& server);

// Reads only the address of the cloud access server.
int ParserJsonServerInfo(const char* json, ServerAddr& casServer);

// Appends the usable entries of the member "ServerInfo".
int ParserJsonP2PServerInfo(const char* json, std::vector<ServerAddr>& servers);

// Appends the entries of the document's member "vtmBackups".
void ReadVtmBackups(const CJsonReader& document, std::vector<VtmAddr>& addresses);

// The resolved address, or else the text as it is.
std::string ResolveOrKeep(const std::string& host);
