// The library's state: its handles, its last error and its settings.
#include "corva/Client.h"

namespace corva {
namespace {
// The relay's handles begin here, and the caller keeps both kinds in one table.
constexpr int kHandleLimit = 10000;

// One per thread, so a caller reads the outcome of its own calls. Result stores successes too,
// which clears an earlier error.
thread_local int t_lastError = CORVA_OK;

// Maps handles to sessions. Find shares ownership, so a session that one thread destroys stays
// alive until another thread's running call has let go of it.
class Sessions
{
public:
    // Handles go round, so that one that was just closed does not come back at once. -1 when all are taken.
    int Create(CorvaMsgCallback onMessage, CorvaDataCallback onData, void* user)
    {
        WPX_Guard guard(&m_lock);
        if (m_sessions.size() == kHandleLimit)
            return -1;
        // Ends because the full table was ruled out above. The first handle is 0, and after 9999
        // the search goes on from 0.
        do
            m_last = (m_last + 1) % kHandleLimit;
        while (m_sessions.contains(m_last));
        m_sessions[m_last] = std::make_shared<Session>(m_last, onMessage, onData, user);
        return m_last;
    }

    std::shared_ptr<Session> Find(int handle) const
    {
        WPX_Guard guard(&m_lock);
        const auto found = m_sessions.find(handle);
        return found == m_sessions.end() ? nullptr : found->second;
    }

    bool Destroy(int handle)
    {
        WPX_Guard guard(&m_lock);
        const auto entry = m_sessions.extract(handle);
        // The session is already out of the table, so no new call can find it, and other handles
        // stay usable while it closes.
        guard.Release();
        if (entry)
            entry.mapped()->Slot().Close();
        return !entry.empty();
    }

    void DestroyAll()
    {
        WPX_Guard guard(&m_lock);
        // Empties the table in one step but keeps m_last, so numbering goes on from where it was.
        const auto sessions = std::exchange(m_sessions, {});
        guard.Release();
        for (const auto& [handle, session] : sessions)
            session->Slot().Close();
    }

private:
    mutable WPX_Mutex m_lock;
    std::map<int, std::shared_ptr<Session>> m_sessions GUARDED_BY(m_lock);
    int m_last GUARDED_BY(m_lock) = -1;
};

int Remember(const Argument& setting)
{
    Network::Get().Remember(setting);
    return Result(CORVA_OK);
}
} // namespace

int Result(int error)
{
    t_lastError = error;
    return error == CORVA_OK ? 0 : -1;
}

std::shared_ptr<Session> FindSession(int handle)
{
    return WPX_Immortal<Sessions>().Find(handle);
}

int StopSession(int handle)
{
    // The handle stays open after this, unlike with Corva_DestroySession; an unknown handle is the
    // one error it reports.
    return WithSession(handle, [](Session& session) {
        session.Slot().Stop();
        return CORVA_OK;
    });
}

int CheckCredentials(const Camera& camera, const char* operationCode, const char* key)
{
    // A single copy, so that code and key are compared with the same issue. When both are wrong,
    // the code's error wins.
    const Camera::Credentials issued = camera.OperationCode();
    if (issued.code != operationCode)
        return CORVA_ERROR_CODE_EXPIRED;
    return issued.key == key ? CORVA_OK : CORVA_ERROR_KEY_EXPIRED;
}
} // namespace corva

using namespace corva;

int Corva_InitLib()
{
    // Reads the cameras now, so that a mistake in their description shows at the start.
    Network::Get();
    return 0;
}

int Corva_FiniLib()
{
    // The sessions go first: Settle joins the threads of feeds without viewers, and open sessions
    // may still be watching.
    WPX_Immortal<Sessions>().DestroyAll();
    Network::Get().Settle();
    return 0;
}

int Corva_GetLastError()
{
    return t_lastError;
}

// No failure here comes from TLS or from the system.
int Corva_GetLastDetailError(int* subError, int* sslError, int* sysError)
{
    *subError = *sslError = *sysError = 0;
    return 0;
}

int Corva_setLogPrint(int enable, int /*toFile*/)
{
    return Remember({"logPrint", enable});
}

int Corva_SetIntConfigInfo(int key, int value)
{
    // Other keys are turned down and nothing is remembered for them.
    if (key != CORVA_CONFIG_CLIENT_NAT_TYPE && key != CORVA_CONFIG_NAT34_LIMIT)
        return Result(CORVA_ERROR_PARAMETER);
    return Remember({key == CORVA_CONFIG_CLIENT_NAT_TYPE ? "natType" : "nat34Limit", value});
}

int Corva_SetClientPublicAndPrivateKey(const CorvaKeyPair* keys)
{
    return Remember({"corvaPublicKey", TextOf(keys->publicKey, keys->publicLength)});
}

int Corva_SetP2PV3ConfigInfo(const P2PV3KeyConfig* config)
{
    // Stores the structure's raw bytes at their full size, so zero bytes inside do not cut the
    // text short.
    return Remember({"p2pKey", TextOf(reinterpret_cast<const char*>(config), sizeof(*config))});
}

int Corva_ClearDeviceListOfReverseDirect(const char* serial)
{
    // A null serial is remembered as "*".
    return Remember({"reverseDirectCleared", serial ? serial : "*"});
}

int Corva_CreateSession(CorvaMsgCallback onMessage, CorvaDataCallback onData, void* user)
{
    const int handle = WPX_Immortal<Sessions>().Create(onMessage, onData, user);
    // Called just to set the last error. Its 0 or -1 must not be returned, because the caller
    // needs the handle, and 0 is a valid one.
    Result(handle < 0 ? CORVA_ERROR_NO_RESOURCE : CORVA_OK);
    return handle;
}

int Corva_DestroySession(int session)
{
    return Result(WPX_Immortal<Sessions>().Destroy(session) ? CORVA_OK : CORVA_ERROR_SESSION);
}
