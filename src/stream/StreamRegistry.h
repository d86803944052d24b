#pragma once

#include <wpx.h>

#include <map>
#include <vector>

class CStreamLink;
class CStreamTrans;

// Finds the link of a transport's session for that session's callbacks, and knows which callbacks run, so
// that a link is never destroyed under one. Any thread; its lock is never held while a callback runs.
class CStreamRegistry
{
public:
    // Held for the length of a callback.
    class Lease
    {
    public:
        explicit Lease(int session);
        explicit Lease(CStreamLink& link);
        ~Lease();

        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        // Null for a session that is not, or no longer, registered.
        CStreamLink* Link() const { return m_link; }

    private:
        friend class CStreamRegistry;

        CStreamLink* m_link = nullptr;
        const Lease* const m_outer; // of the same thread
    };

    static CStreamRegistry& GetInstance() { return WPX_Immortal<CStreamRegistry>(); }

    void Register(int session, CStreamLink& link);
    // Only while the session is still the link's: its handle may already serve another link.
    void Unregister(int session, const CStreamLink& link);

    // Not to be called inside one of them.
    void WaitForCallbacks(const CStreamLink& link);

    // Whether the calling thread is inside a callback of one of the front's links.
    static bool IsInCallbackOf(const CStreamTrans& front);

private:
    WPX_Mutex m_lock;
    WPX_Condition m_leaseEnded;
    std::map<int, CStreamLink*> m_links GUARDED_BY(m_lock);
    std::vector<const CStreamLink*> m_leased GUARDED_BY(m_lock); // once for each lease
    int m_waiters GUARDED_BY(m_lock) = 0;
};
