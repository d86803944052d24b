#pragma once

#include "core/HostCallScope.h"
#include "core/HostCallback.h"
#include "play/UseCount.h"

#include <vantrel/vantrel.h>

#include <atomic>
#include <cstdint>

// The callbacks that the host has set for one session. Any thread may set them and several may call them at
// once, each with no lock held.
class CHostCallbacks
{
public:
    explicit CHostCallbacks(int playId) : m_iPlayID(playId) {}

    void SetData(DataCallBackFunc onData, DataCallBackFunc onCover, void* user);
    void SetDisplay(DisplayFunc callback, void* user) { m_fDisplayCbf.Set(callback, user); }
    void SetDraw(DrawFunc callback, void* user) { m_fDrawFun.Set(callback, user); }
    void SetEncTypeChange(EncTypeChangeFunc callback, void* user) { m_fEncChangeCbf.Set(callback, user); }

    bool HasData() const { return m_fDataCallBack.Get().function; }
    bool HasDisplay() const { return m_fDisplayCbf.Get().function; }
    bool HasDraw() const { return m_fDrawFun.Get().function; }
    bool HasEncTypeChange() const { return m_fEncChangeCbf.Get().function; }

    // Each does nothing when its callback is not set.
    void OnData(int dataType, const uint8_t* data, uint32_t length);
    void OnCover(int dataType, const uint8_t* data, uint32_t length);
    void OnDisplay(int64_t stamp);
    void OnDraw(void* deviceContext);
    void OnEncTypeChange();

    // No callback starts from now on. Waits for those under way, unless the caller is inside a callback.
    void Detach();

private:
    template <class Function, class Call>
    void Invoke(const CHostCallback<Function>& callback, Call call);

    const int m_iPlayID;
    CHostCallback<DataCallBackFunc> m_fDataCallBack;
    CHostCallback<DataCallBackFunc> m_fDataCallBack2; // record covers
    CHostCallback<DisplayFunc> m_fDisplayCbf;
    CHostCallback<DrawFunc> m_fDrawFun;
    CHostCallback<EncTypeChangeFunc> m_fEncChangeCbf;

    CUseCount m_calls;
    std::atomic<bool> m_detached = false;
};
