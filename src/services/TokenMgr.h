#pragma once

#include "core/HostCallback.h"

#include <vantrel/vantrel.h>
#include <wpx.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

struct TokenInfo
{
    std::string token;
    uint32_t fetchTime = 0; // seconds since 1970
};

// The pool of one-use stream tokens. The host's token callback fills it in batches: on the requester's
// thread when it is empty, on the one refill thread when it runs low. Any thread may use it; no lock is held
// while the host runs.
class CTokenMgr
{
public:
    static CTokenMgr& GetInstance();

    ~CTokenMgr() { WaitForRefill(); }

    void SetTokenCallBack(GetTokenFunc callback, void* user) { m_fnGetToken.Set(callback, user); }
    void SetTkTokenCallBack(GetTkTokenFunc callback, void* user) { m_fnGetTkToken.Set(callback, user); }
    bool HasTokenCallBack() const { return static_cast<bool>(m_fnGetToken.Get()); }
    bool HasTkTokenCallBack() const { return static_cast<bool>(m_fnGetTkToken.Get()); }

    // Whether a requester is to use GetTkToken: only when the host has set that callback and not the other.
    bool UsesTkToken() const { return HasTkTokenCallBack() && !HasTokenCallBack(); }

    // The oldest token that is still fresh. 0, or -1 with the last error set. A client session other than
    // the last one empties the pool. The two forms differ in how early they start a refill.
    int GetOneTokenEx(const std::string& clientSession, std::string& token);
    int GetOneToken(const std::string& tokenUrl, const std::string& authUrl, const std::string& clientSession,
                    std::string& token);

    // One token straight from the host's one-token callback. 0, or -1 without a code.
    int GetTkToken(const std::string& serial, int channel, int businessType, std::string& token);

    int ClearTokens();

    // Returns once the refill under way has ended.
    void WaitForRefill();

private:
    using Tokens = std::deque<TokenInfo>;

    int GetToken(const std::string& clientSession, size_t refillThreshold, std::string& token);
    std::optional<std::string> TakeFreshToken() REQUIRES(m_lock);
    int FetchBatch(const std::string& clientSession, Tokens& batch) const;
    void AddToPool(const std::string& clientSession, const Tokens& batch);
    void StartRefill(const std::string& clientSession);

    CHostCallback<GetTokenFunc> m_fnGetToken;
    CHostCallback<GetTkTokenFunc> m_fnGetTkToken;

    WPX_Mutex m_lock;
    Tokens m_tokens GUARDED_BY(m_lock);
    std::string m_clientSession GUARDED_BY(m_lock);
    std::string m_tokenUrl GUARDED_BY(m_lock);
    std::string m_authUrl GUARDED_BY(m_lock);

    std::atomic<bool> m_refilling = false;
    WPX_Mutex m_refillLock; // never held together with m_lock
    WPX_Thread m_refillThread GUARDED_BY(m_refillLock);
};
