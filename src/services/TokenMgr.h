#pragma once

#include <vantrel/vantrel.h>
#include <wpx.h>

#include <cstdint>
#include <deque>
#include <list>
#include <string>

struct TokenInfo
{
    std::string token;
    uint32_t fetchTime = 0; // seconds since 1970
};

// The pool of one-use stream tokens. The host's token callback fills it in batches: on the requester's
// thread when it is empty, on a refill thread when it runs low. Any thread may use it; no lock is held
// while the host runs.
class CTokenMgr
{
public:
    static CTokenMgr& GetInstance();

    ~CTokenMgr() { WaitForRefills(); }

    void SetTokenCallBack(GetTokenFunc callback, void* user);
    void SetTkTokenCallBack(GetTkTokenFunc callback, void* user);
    bool HasTokenCallBack() const;
    bool HasTkTokenCallBack() const;

    // Whether a requester is to use GetTkToken: only when the host has set that callback and not the other.
    bool UsesTkToken() const;

    // The oldest token that is still fresh. 0, or -1 with the last error set. A client session other than
    // the last one empties the pool. The two forms differ in how early they start a refill.
    int GetOneTokenEx(const std::string& clientSession, std::string& token);
    int GetOneToken(const std::string& tokenUrl, const std::string& authUrl, const std::string& clientSession,
                    std::string& token);

    // One token straight from the host's one-token callback. 0, or -1 without a code.
    int GetTkToken(const std::string& serial, int channel, int businessType, std::string& token);

    int ClearTokens();

    // Returns once every refill thread that was started has ended.
    void WaitForRefills();

private:
    struct Refill
    {
        WPX_Thread thread;
        bool ended = false;
    };

    int GetToken(const std::string& clientSession, size_t refillThreshold, std::string& token);
    int FetchBatch(const std::string& clientSession);
    bool TakeToken(const std::string& clientSession, std::string& token);
    void StartRefill(const std::string& clientSession);

    mutable WPX_Mutex m_lock;
    std::deque<TokenInfo> m_tokens GUARDED_BY(m_lock);
    std::string m_clientSession GUARDED_BY(m_lock);
    std::string m_tokenUrl GUARDED_BY(m_lock);
    std::string m_authUrl GUARDED_BY(m_lock);
    GetTokenFunc m_fnGetToken GUARDED_BY(m_lock) = nullptr;
    void* m_tokenUser GUARDED_BY(m_lock) = nullptr;
    GetTkTokenFunc m_fnGetTkToken GUARDED_BY(m_lock) = nullptr;
    void* m_tkTokenUser GUARDED_BY(m_lock) = nullptr;
    std::list<Refill> m_refills GUARDED_BY(m_lock);
};
