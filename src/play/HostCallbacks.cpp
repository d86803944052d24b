#include "play/HostCallbacks.h"

template <class Function, class Call>
void CHostCallbacks::Invoke(const CHostCallback<Function>& callback, Call call)
{
    const auto binding = callback.Get();
    if (!binding)
        return;

    // Counted before the mark is read, so that Detach either sees this call or prevents it.
    const CUseCount::Use use(m_calls);
    if (m_detached)
        return;
    const CHostCallScope scope;
    call(binding);
}

void CHostCallbacks::SetData(DataCallBackFunc onData, DataCallBackFunc onCover, void* user)
{
    m_fDataCallBack.Set(onData, user);
    m_fDataCallBack2.Set(onCover, user);
}

void CHostCallbacks::OnData(int dataType, const uint8_t* data, uint32_t length)
{
    Invoke(m_fDataCallBack, [&](auto host) { host.function(m_iPlayID, host.user, dataType, data, length); });
}

void CHostCallbacks::OnCover(int dataType, const uint8_t* data, uint32_t length)
{
    Invoke(m_fDataCallBack2, [&](auto host) { host.function(m_iPlayID, host.user, dataType, data, length); });
}

void CHostCallbacks::OnDisplay(int64_t stamp)
{
    Invoke(m_fDisplayCbf, [&](auto host) { host(m_iPlayID, nullptr, 0, 0, 0, stamp, 0); });
}

void CHostCallbacks::OnDraw(void* deviceContext)
{
    Invoke(m_fDrawFun, [&](auto host) { host(m_iPlayID, deviceContext); });
}

void CHostCallbacks::OnEncTypeChange()
{
    Invoke(m_fEncChangeCbf, [&](auto host) { host(m_iPlayID); });
}

void CHostCallbacks::Detach()
{
    m_detached = true;
    if (!CHostCallScope::Active())
        m_calls.WaitUntilUnused();
}
