#pragma once

#include "core/Guarded.h"

#include <wpx.h>

#include <array>
#include <memory>

// N slots for sessions of class T, which is constructed from its slot number. That number is the handle that
// the host gets. Any thread may call any operation.
template <class T, int N>
class CBaseEngine
{
public:
    static constexpr int kSlots = N;

    // Constructs a session in the lowest free slot. -1 when there is none, or the construction throws.
    int CreateSession(int* outIndex)
    {
        if (!outIndex)
            return -1;
        WPX_Guard guard(&m_lock);
        for (int index = 0; index < N; ++index)
        {
            Slot& slot = m_slots[index];
            if (slot.session || slot.closing)
                continue;
            slot.session = Guarded(std::unique_ptr<T>(), [&] { return std::make_unique<T>(index); });
            if (!slot.session)
                return -1;
            *outIndex = index;
            return 0;
        }
        return -1;
    }

    // Waits until every pointer from GetSession is dropped, so the caller must hold none itself. Then
    // destroys the session on the calling thread, outside the lock: its destructor may wait for callbacks
    // that use the engine. -1 for an empty slot.
    int DestroySession(int index)
    {
        std::unique_ptr<T> session;
        {
            WPX_Guard guard(&m_lock);
            if (!IsOpen(index))
                return -1;
            Slot& slot = m_slots[index];
            slot.closing = true;
            m_released.Wait(m_lock, [&] { return slot.users == 0; });
            session = std::move(slot.session);
        }
        session.reset();
        WPX_Guard guard(&m_lock);
        m_slots[index].closing = false;
        return 0;
    }

    void DestroyAllSessions()
    {
        for (int index = 0; index < N; ++index)
            DestroySession(index);
    }

    // The session, kept alive while the pointer is held. Null for an empty slot or an index out of range.
    std::shared_ptr<T> GetSession(int index)
    {
        WPX_Guard guard(&m_lock);
        if (!IsOpen(index))
            return nullptr;
        ++m_slots[index].users;
        return std::shared_ptr<T>(m_slots[index].session.get(), [this, index](T*) { Release(index); });
    }

    // 0 when the slot holds a session, else -1.
    int CheckSession(int index)
    {
        WPX_Guard guard(&m_lock);
        return IsOpen(index) ? 0 : -1;
    }

private:
    struct Slot
    {
        std::unique_ptr<T> session;
        int users = 0;
        bool closing = false; // not handed out any more, and not yet free
    };

    bool IsOpen(int index) const REQUIRES(m_lock)
    {
        return index >= 0 && index < N && m_slots[index].session && !m_slots[index].closing;
    }

    void Release(int index)
    {
        WPX_Guard guard(&m_lock);
        --m_slots[index].users;
        m_released.NotifyAll();
    }

    WPX_Mutex m_lock;
    WPX_Condition m_released;
    std::array<Slot, N> m_slots GUARDED_BY(m_lock);
};
