#include "core/LastError.h"

#include "core/Log.h"
#include "core/Text.h"

#include <system.h>
#include <wpx.h>

#include <algorithm>
#include <atomic>
#include <map>

namespace {
constexpr int kNoRetryErrors[] = {QV_ERROR_DEVICE_UNAVAILABLE,
                                  QV_ERROR_CAS_4,
                                  QV_ERROR_CAS_53,
                                  QV_ERROR_CAS_57,
                                  QV_ERROR_CAS_DEVICE_UNAVAILABLE,
                                  QV_ERROR_CAS_127,
                                  QV_ERROR_RELAY_5402,
                                  QV_ERROR_RELAY_5404,
                                  QV_ERROR_RELAY_5409,
                                  QV_ERROR_RELAY_5410,
                                  QV_ERROR_RELAY_5451,
                                  QV_ERROR_RELAY_6106};

std::atomic<WPX_TLS_T> g_errorSlot = WPX_ThreadTls_Create();

struct DetailTexts
{
    WPX_Mutex lock;
    std::map<uint32_t, std::string> byThread GUARDED_BY(lock);
};
} // namespace

void CreateSDKLastError()
{
    if (g_errorSlot == 0)
        g_errorSlot = WPX_ThreadTls_Create();
}

void FreeSDKLastError()
{
    const WPX_TLS_T slot = g_errorSlot.exchange(0);
    LOG_INFO("%s:%x", "Releasing SDK error code handle", static_cast<unsigned>(slot));
    WPX_ThreadTls_Destroy(slot);
}

void SetSDKLastError(int code)
{
    const WPX_TLS_T slot = g_errorSlot;
    WPX_ThreadTls_SetValue(slot, reinterpret_cast<void*>(uintptr_t{static_cast<uint32_t>(code)}));
    LOG_INFO("%s:%d, %s:%x", "Setting SDK error code", code, "SDK handle", static_cast<unsigned>(slot));
}

int GetSDKLastError()
{
    const WPX_TLS_T slot = g_errorSlot;
    const auto code = static_cast<int>(reinterpret_cast<uintptr_t>(WPX_ThreadTls_GetValue(slot)));
    LOG_INFO("%s:%d, %s:%x", "Getting SDK error code", code, "SDK handle", static_cast<unsigned>(slot));
    return code;
}

void SetSDKLastErrorMsg(std::string text)
{
    auto& texts = WPX_Immortal<DetailTexts>();
    WPX_Guard guard(&texts.lock);
    texts.byThread[GetCurrentThreadId()] = std::move(text);
}

std::string GetSDKLastErrorMsg()
{
    auto& texts = WPX_Immortal<DetailTexts>();
    WPX_Guard guard(&texts.lock);
    return texts.byThread[GetCurrentThreadId()];
}

void ClearSDKLastErrorMsg()
{
    auto& texts = WPX_Immortal<DetailTexts>();
    WPX_Guard guard(&texts.lock);
    texts.byThread.clear();
}

int Fail(int code)
{
    SetSDKLastError(code);
    return -1;
}

int Fail(int code, const char* detailFormat, ...)
{
    va_list arguments;
    va_start(arguments, detailFormat);
    SetSDKLastErrorMsg(FormatTextList(detailFormat, arguments));
    va_end(arguments);
    return Fail(code);
}

bool NeedRetryStream()
{
    const int code = GetSDKLastError();
    if (std::find(std::begin(kNoRetryErrors), std::end(kNoRetryErrors), code) == std::end(kNoRetryErrors))
        return true;
    LOG_INFO("%s, errorcode:%d", "This error code does not need to retry streaming", code);
    return false;
}
