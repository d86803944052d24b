// Mutexes and events.
#include <wpx.h>

#include <pthread.h>

static_assert(sizeof(pthread_mutex_t) <= sizeof(WPX_MUTEX_T));
static_assert(alignof(WPX_MUTEX_T) % alignof(pthread_mutex_t) == 0);

struct WPX_EVENT_T
{
    const bool manualReset;
    WPX_Mutex lock;
    WPX_Condition changed;
    bool set GUARDED_BY(lock) = false;
};

namespace {
pthread_mutex_t* Native(WPX_MUTEX_T* mutex)
{
    return reinterpret_cast<pthread_mutex_t*>(mutex->opaque);
}
} // namespace

int WPX_MutexCreate(WPX_MUTEX_T* mutex)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    const int error = pthread_mutex_init(Native(mutex), &attributes);
    pthread_mutexattr_destroy(&attributes);
    return error ? -1 : 0;
}

int WPX_MutexDestroy(WPX_MUTEX_T* mutex)
{
    return pthread_mutex_destroy(Native(mutex)) ? -1 : 0;
}

int WPX_MutexLock(WPX_MUTEX_T* mutex)
{
    return pthread_mutex_lock(Native(mutex)) ? -1 : 0;
}

int WPX_MutexUnlock(WPX_MUTEX_T* mutex)
{
    return pthread_mutex_unlock(Native(mutex)) ? -1 : 0;
}

WPX_EVENT_T* WPX_CreateEvent(int manualReset)
{
    return new WPX_EVENT_T{manualReset != 0};
}

void WPX_CloseEvent(WPX_EVENT_T* event)
{
    delete event;
}

void WPX_SetEvent(WPX_EVENT_T* event)
{
    WPX_Guard guard(&event->lock);
    event->set = true;
    event->changed.NotifyAll();
}

void WPX_ResetEvent(WPX_EVENT_T* event)
{
    WPX_Guard guard(&event->lock);
    event->set = false;
}

int WPX_WaitForSingleObject(WPX_EVENT_T* event, uint32_t milliseconds)
{
    const auto deadline = milliseconds == WPX_INFINITE
                              ? WPX_Clock::time_point::max()
                              : WPX_Clock::now() + std::chrono::milliseconds(milliseconds);
    WPX_Guard guard(&event->lock);
    if (!event->changed.WaitUntil(event->lock, deadline, [&]() REQUIRES(event->lock) { return event->set; }))
        return -1;
    event->set = event->manualReset;
    return 0;
}
