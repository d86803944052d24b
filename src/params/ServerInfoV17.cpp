#include "params/ServerInfoV17.h"

#include "core/Address.h"
#include "core/Log.h"
#include "params/JsonReader.h"
#include "units/CorvaRecords.h"

namespace {
void ReadP2PServer(const CJsonReader& entry, std::vector<ServerAddr>& servers)
{
    const auto host = entry.Text("ip");
    if (!host)
    {
        LOG_ERROR("P2P ServerInfo ip invalid");
        return;
    }
    const auto port = entry.Integer("port");
    if (!port)
    {
        LOG_ERROR("P2P ServerInfo port invalid");
        return;
    }
    servers.push_back(MakeServerAddr(GetIpAddress(host->c_str()), *port));
    LOG_ERROR("P2P ServerInfo ip:%s, port:%d", servers.back().ip, servers.back().port);
}
} // namespace

std::string ResolveOrKeep(const std::string& host)
{
    const std::string address = GetIpAddress(host.c_str());
    return address.empty() ? host : address;
}

void ReadVtmBackups(const CJsonReader& document, std::vector<VtmAddr>& addresses)
{
    const Json::Value& backups = document.Member("vtmBackups");
    if (!backups.isArray())
        return;

    for (const Json::Value& backup : backups)
    {
        const CJsonReader entry(backup);
        if (entry.Failed())
            continue;
        addresses.push_back(
            {GetIpAddress(entry.Text("addr").value_or("").c_str()), entry.Integer("port").value_or(0)});
        LOG_INFO("vtmBackups port:%d", addresses.back().port);
    }
}

int ParserJsonServerInfo(const char* json, ServerInfoV17& server)
{
    return ReadJsonRecord(json, kServerFaults, [&](CJsonReader& reader) {
        server.vtmIP = ResolveOrKeep(reader.FreeText("vtmIP"));
        reader.FreeUnsigned("casPort", server.casPort);
        reader.FreeUnsigned("vtmPort", server.vtmPort);
        server.casIP = GetIpAddress(reader.FreeText("casIP").c_str());
        server.stunIP = GetIpAddress(reader.FreeText("stunIP").c_str());
        reader.FreeUnsigned("stunPort", server.stunPort);
        reader.FreeText("tokenUrl", server.tokenUrl);
        reader.FreeText("userid", server.userid);
        reader.Text("PublicKey", server.PublicKey);
        reader.Integer("PublicKeyVer", server.PublicKeyVer);
        ReadVtmBackups(reader, server.vtmBackups);
    });
}

int ParserJsonServerInfo(const char* json, ServerAddr& casServer)
{
    return ReadJsonRecord(json, kServerFaults, [&](CJsonReader& reader) {
        const std::string address = GetIpAddress(reader.FreeText("casIP").c_str());
        uint32_t port = 0;
        reader.FreeUnsigned("casPort", port);
        casServer = MakeServerAddr(address, port);
    });
}

int ParserJsonP2PServerInfo(const char* json, std::vector<ServerAddr>& servers)
{
    return ReadJsonRecord(json, kServerFaults, [&](CJsonReader& reader) {
        const Json::Value& list = reader.Member("ServerInfo");
        if (!list.isArray() && !list.isNull())
            return reader.SetFailed();

        for (const Json::Value& element : list)
        {
            const CJsonReader entry(element);
            if (entry.Failed())
                return reader.SetFailed();
            ReadP2PServer(entry, servers);
        }
    });
}
