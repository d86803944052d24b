#pragma once

#include <wpx.h>

// Counts the threads that are using something, so that its owner can wait for the last of them. Unlike a
// lock it never holds up a user, so a use may call the host, and the host may call back.
class CUseCount
{
public:
    class Use
    {
    public:
        explicit Use(CUseCount& count) : m_count(count)
        {
            WPX_Guard guard(&m_count.m_lock);
            ++m_count.m_users;
        }

        ~Use()
        {
            WPX_Guard guard(&m_count.m_lock);
            if (--m_count.m_users == 0 && m_count.m_waiters > 0)
                m_count.m_unused.NotifyAll();
        }

        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        CUseCount& m_count;
    };

    // Not to be called by a user.
    void WaitUntilUnused()
    {
        WPX_Guard guard(&m_lock);
        ++m_waiters;
        m_unused.Wait(m_lock, [&]() REQUIRES(m_lock) { return m_users == 0; });
        --m_waiters;
    }

private:
    WPX_Mutex m_lock;
    WPX_Condition m_unused;
    int m_users GUARDED_BY(m_lock) = 0;
    int m_waiters GUARDED_BY(m_lock) = 0;
};
