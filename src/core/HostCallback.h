#pragma once

#include <wpx.h>

// A callback of the host with its user pointer. One thread may set the pair while others read it; a reader
// gets both halves of the same pair, and calls it with no lock held.
template <class Function>
class CHostCallback
{
public:
    struct Binding
    {
        Function function = nullptr;
        void* user = nullptr;

        explicit operator bool() const { return function != nullptr; }

        // Passes the user pointer as the last argument.
        template <class... Arguments>
        auto operator()(Arguments... arguments) const
        {
            return function(arguments..., user);
        }
    };

    void Set(Function function, void* user)
    {
        WPX_Guard guard(&m_lock);
        m_binding = {function, user};
    }

    Binding Get() const
    {
        WPX_Guard guard(&m_lock);
        return m_binding;
    }

private:
    mutable WPX_Mutex m_lock;
    Binding m_binding GUARDED_BY(m_lock);
};
