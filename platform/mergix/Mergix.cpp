#include <Mergix.h>
#include <wpx.h>

#include <list>

namespace mergix {
namespace {

// A handle is the address of an entry. It has no state, since it never has a job.
struct Handles
{
    WPX_Mutex lock;
    std::list<char> open GUARDED_BY(lock);

    auto Find(const void* handle) REQUIRES(lock)
    {
        return std::find_if(open.begin(), open.end(), [&](const char& entry) { return &entry == handle; });
    }
};

} // namespace
} // namespace mergix

void* MERGIX_CreateHandle()
try
{
    auto& handles = WPX_Immortal<mergix::Handles>();
    WPX_Guard guard(&handles.lock);
    return &handles.open.emplace_back();
}
catch (const std::bad_alloc&)
{
    return nullptr;
}

int MERGIX_DestroyHandle(void* handle)
{
    auto& handles = WPX_Immortal<mergix::Handles>();
    WPX_Guard guard(&handles.lock);
    const auto entry = handles.Find(handle);
    if (entry == handles.open.end())
        return MERGIX_ERROR_HANDLE;
    handles.open.erase(entry);
    return MERGIX_OK;
}

int MERGIX_Stop(void* handle)
{
    auto& handles = WPX_Immortal<mergix::Handles>();
    WPX_Guard guard(&handles.lock);
    return handles.Find(handle) == handles.open.end() ? MERGIX_ERROR_HANDLE : MERGIX_OK;
}
