#include "core/XmlMemory.h"

#include "core/Log.h"

#include <wpx.h>

#include <atomic>

namespace {
std::atomic<WPX_TLS_T> g_memoryIncreaseSlot = 0;
} // namespace

int CreateMemoryIncreaseHandle()
{
    if (g_memoryIncreaseSlot != 0)
        return 1;
    g_memoryIncreaseSlot = WPX_ThreadTls_Create();
    if (WPX_ThreadTls_SetValue(g_memoryIncreaseSlot, nullptr) == 0)
        LOG_INFO("Create MemoryIncrease Handle Succ!");
    else
        LOG_ERROR("Create MemoryIncrease Handle Failed!");
    return 0;
}

int FreeMemoryIncreaseHandle()
{
    const WPX_TLS_T slot = g_memoryIncreaseSlot.exchange(0);
    if (slot == 0)
        return 1;
    const int result = WPX_ThreadTls_Destroy(slot);
    LOG_INFO("Free MemoryIncrease Handle Succ!");
    return result;
}

int GetMemoryIncrease()
{
    const WPX_TLS_T slot = g_memoryIncreaseSlot;
    if (slot == 0)
        LOG_ERROR("GetMomoryIncrease Failed");
    return static_cast<int>(reinterpret_cast<intptr_t>(WPX_ThreadTls_GetValue(slot)));
}
