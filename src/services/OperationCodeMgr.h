#pragma once

#include <corva_records.h>
#include <wpx.h>

#include <map>
#include <optional>
#include <string>

// Keeps each device's operation code and key for the life of the process, and the cloud access server that
// they came from. Any thread may call it. No lock is held during a fetch, so of two fetches for one device
// the later one wins.
//
// Both operations take a record with the serial filled in, and return 0, or non-zero with the last error set
// and the record as it was.
class COperationCodeMgr
{
public:
    COperationCodeMgr();
    static COperationCodeMgr& GetInstance() { return WPX_Immortal<COperationCodeMgr>(); }

    // From the cache, or else from the server.
    int getOperationCodeAndKey(const std::string& clientId, const std::string& casIp, uint16_t casPort,
                               OperationCodeInfo* info);
    // Always from the server that the last getOperationCodeAndKey for this serial named.
    int ReGetOperationCode(const char* clientId, OperationCodeInfo* info);

private:
    void StoreServer(const std::string& serial, const ServerAddr& server);
    std::optional<ServerAddr> FindServer(const std::string& serial) const;
    bool FillFromCache(const std::string& serial, OperationCodeInfo& info) const;
    int Fetch(const ServerAddr& server, const char* clientId, const std::string& machineSignature,
              OperationCodeInfo& info);

    // The two locks are never held together.
    mutable WPX_Mutex m_codesLock;
    std::map<std::string, OperationCodeInfo> m_codes GUARDED_BY(m_codesLock);
    mutable WPX_Mutex m_serversLock;
    std::map<std::string, ServerAddr> m_servers GUARDED_BY(m_serversLock);
};
