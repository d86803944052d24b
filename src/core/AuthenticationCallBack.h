#pragma once

#include "core/HostCallScope.h"
#include "core/HostCallback.h"

#include <vantrel/vantrel.h>

#include <string>

// Holds the callback through which the host allows or refuses a play.
class CAuthenticationCallBack
{
public:
    static CAuthenticationCallBack& GetInstance() { return WPX_Immortal<CAuthenticationCallBack>(); }

    void SetCallBack(AuthenticationFunc function, void* user) { m_callback.Set(function, user); }

    // True only when the host has set a callback and it returns 0.
    bool Authenticate(const std::string& serial, int channel, int businessType) const
    {
        const auto callback = m_callback.Get();
        const CHostCallScope scope;
        return callback && callback(serial.c_str(), channel, businessType) == 0;
    }

private:
    CHostCallback<AuthenticationFunc> m_callback;
};
