// Threads and thread-local slots.
#include "wpx/Procedure.h"

#include <wpx.h>

#include <pthread.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

struct WPX_THREAD_T
{
    pthread_t id;
};

namespace {
struct Launch
{
    WPX_Procedure procedure;
    void* argument;
    char name[16]; // the most that the system keeps
};

thread_local void* t_argument = nullptr;

void* ThreadMain(void* context)
{
    const Launch launch = *std::unique_ptr<Launch>(static_cast<Launch*>(context));
    pthread_setname_np(pthread_self(), launch.name);
    t_argument = launch.argument;
    wpx::RunProcedure(launch.procedure, launch.argument);
    return nullptr;
}

// A slot's handle is never issued twice, and its remainder by kSlotCount is its place. A thread's value
// counts only beside the handle that it was stored under, so destroying a slot need not visit the threads.
constexpr size_t kSlotCount = 16;

struct SlotValue
{
    WPX_TLS_T slot;
    void* value;
};

std::atomic<uint64_t> g_slotGeneration = 0;
std::array<std::atomic<WPX_TLS_T>, kSlotCount> g_liveSlots{};
thread_local std::array<SlotValue, kSlotCount> t_slotValues{};

bool IsLive(WPX_TLS_T slot)
{
    return slot != 0 && g_liveSlots[slot % kSlotCount].load(std::memory_order_relaxed) == slot;
}
} // namespace

WPX_THREAD_T* WPX_Thread_Create(WPX_Procedure procedure, void* argument, size_t stackSize, const char* name)
{
    auto thread = std::make_unique<WPX_THREAD_T>();
    auto launch = std::make_unique<Launch>(Launch{procedure, argument});
    snprintf(launch->name, sizeof(launch->name), "%s", name);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackSize);
    const int error = pthread_create(&thread->id, &attributes, &ThreadMain, launch.get());
    pthread_attr_destroy(&attributes);
    if (error)
    {
        errno = error;
        return nullptr;
    }
    static_cast<void>(launch.release()); // now the thread's
    return thread.release();
}

int WPX_Thread_Wait(WPX_THREAD_T* thread)
{
    const std::unique_ptr<WPX_THREAD_T> owned(thread);
    if (!pthread_equal(thread->id, pthread_self()))
        return pthread_join(thread->id, nullptr) ? -1 : 0;
    pthread_detach(thread->id);
    t_argument = nullptr;
    return -1;
}

void* WPX_Thread_CurrentArgument()
{
    return t_argument;
}

WPX_TLS_T WPX_ThreadTls_Create()
{
    const uint64_t generation = ++g_slotGeneration;
    for (size_t place = 0; place < kSlotCount; ++place)
    {
        WPX_TLS_T none = 0;
        const WPX_TLS_T slot = generation * kSlotCount + place;
        if (g_liveSlots[place].compare_exchange_strong(none, slot))
            return slot;
    }
    return 0;
}

int WPX_ThreadTls_Destroy(WPX_TLS_T slot)
{
    return slot != 0 && g_liveSlots[slot % kSlotCount].compare_exchange_strong(slot, 0) ? 0 : -1;
}

int WPX_ThreadTls_SetValue(WPX_TLS_T slot, void* value)
{
    if (!IsLive(slot))
        return -1;
    t_slotValues[slot % kSlotCount] = {slot, value};
    return 0;
}

void* WPX_ThreadTls_GetValue(WPX_TLS_T slot)
{
    const SlotValue& stored = t_slotValues[slot % kSlotCount];
    return IsLive(slot) && stored.slot == slot ? stored.value : nullptr;
}
