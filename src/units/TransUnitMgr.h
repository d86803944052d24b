#pragma once

#include "units/RelayStartParam.h"
#include "units/Unit.h"

#include <quenta.h>

#include <atomic>
#include <map>
#include <memory>

// The adapter of the relay stream client: it owns the ClientApi objects and names them by small ids. Any
// thread may call it; the client is never called under the table's lock.
//
// An operation that fails returns -1 and leaves its reason in LastError, not in the thread's SDK error.
class CTransUnitMgr : public CUnit
{
public:
    // Session ids lie below this.
    static constexpr int kSessionIdLimit = 10000;

    CTransUnitMgr();
    static CTransUnitMgr& GetInstance() { return WPX_Immortal<CTransUnitMgr>(); }

    bool LoadTransUnitLibByVtdu_WQ(const char* path);
    bool UnloadTransUnitLibByVtdu_WQ() { return Unload(); }

    // Why the calling thread's last operation failed: one of QV_ERROR_RELAY_CLIENT_CREATE, _NO_SESSION_ID and
    // _NO_SESSION, or the client's start result. QV_ERROR_BASE_RELAY is not added yet.
    static int LastError();

    // Returns the session id.
    int CreateRelayClient();
    // A call that is under way keeps the client alive until it returns.
    void DestroyRelayClient(int id);

    int SetStreamCallback(int id, ClientApi::StreamCallback callback, void* user);
    int SetFetchTokenCallback(int id, ClientApi::FetchTokenCallback callback, void* user);
    int ConfigLog(int id, int level, ClientApi::LogCallback sink);

    int StartWQRealStream(int id, const RelayStartParam* param);
    int Stop(int id);
    // These two return the client's result when the session exists.
    int Playback_Seek(int id, const char* begin, const char* end, const char* seekId);
    int Playback_SetSpeed(int id, int speed);
    // Null on failure. The pointer keeps the client, and so the report's texts, alive.
    std::shared_ptr<const ClientApi::StreamReport> GetReport(int id);

private:
    void OnLoadFailed(const char* path, int systemError) override;
    int CreateSessionIdByStreamClnHandle(const std::shared_ptr<ClientApi>& client);
    std::shared_ptr<ClientApi> FindRelayClient(int id) const;

    // The client's members are linked by name, so there is nothing to resolve.
    CFunctionTable m_noFunctions;
    std::atomic<bool> m_iSupportSeek2Playback = false;

    mutable WPX_Mutex m_tableLock;
    std::map<int, std::shared_ptr<ClientApi>> m_clients GUARDED_BY(m_tableLock);
    int m_lastId GUARDED_BY(m_tableLock) = 0;
};
