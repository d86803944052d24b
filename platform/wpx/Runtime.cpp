// Start and finish, the debugger's output, texts and dynamic loading.
#include "wpx/Control.h"

#include <wpx.h>

#include <dlfcn.h>

#include <cerrno>

namespace {
struct Debugger
{
    std::atomic<bool> attached = false;
    WPX_Mutex lock;
    std::function<void(std::string_view)> listener GUARDED_BY(lock);
};

std::atomic<int> g_starts = 0;

int AsciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}
} // namespace

// Nothing needs to be set up on this system, so the runtime only checks that the calls pair up.
int WPX_Init()
{
    ++g_starts;
    return 0;
}

int WPX_Fini()
{
    if (--g_starts >= 0)
        return 0;
    ++g_starts;
    return -1;
}

int WPX_GetSystemLastError()
{
    return errno;
}

void WPX_OutputDebugString(const char* text)
{
    auto& debugger = WPX_Immortal<Debugger>();
    if (!debugger.attached)
        return;
    WPX_Guard guard(&debugger.lock);
    if (debugger.listener)
        debugger.listener(text);
}

void wpx::SetDebugListener(std::function<void(std::string_view)> listener)
{
    auto& debugger = WPX_Immortal<Debugger>();
    WPX_Guard guard(&debugger.lock);
    debugger.listener = std::move(listener);
    debugger.attached = debugger.listener != nullptr;
}

int WPX_Strcasecmp(const char* left, const char* right)
{
    while (*left && AsciiLower(*left) == AsciiLower(*right))
        ++left, ++right;
    return AsciiLower(*left) - AsciiLower(*right);
}

void* WPX_LoadDSo(const char* path)
{
    constexpr std::string_view kForeignEnding = ".dll";
    std::string native = WPX_NativePath(path ? path : "");
    if (native.ends_with(kForeignEnding))
        native.replace(native.size() - kForeignEnding.size(), kForeignEnding.size(), ".so");

    // An empty name would open the program itself.
    void* const module = native.empty() ? nullptr : dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        errno = WPX_AccessFile(native.c_str()) == 0 ? ENOEXEC : ENOENT; // the loader sets no number
    return module;
}

void* WPX_GetDsoSym(void* module, const char* name)
{
    return dlsym(module, name);
}

int WPX_UnloadDSo(void* module)
{
    return dlclose(module) ? -1 : 0;
}
