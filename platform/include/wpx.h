// The portable runtime: time, threads, locks, files, sockets and dynamic loading.
//
// Every clock read, sleep, timed wait and timer goes through here. In a path, "\" and "/" both separate
// folders. Unless said otherwise a function returns 0 on success and -1 on failure, and leaves the reason in
// WPX_GetSystemLastError.
#pragma once

#include <annotations.h>
#include <wpx/clock.h>
#include <wpx/file.h>
#include <wpx/socket.h>
#include <wpx/sync.h>
#include <wpx/thread.h>

extern "C" {
PLATFORM_API int WPX_Init();
PLATFORM_API int WPX_Fini();
PLATFORM_API int WPX_GetSystemLastError();

// Hands a line to whoever debugs the process.
PLATFORM_API void WPX_OutputDebugString(const char* text);

// Compares without regard to the case of ASCII letters, whatever the locale.
PLATFORM_API int WPX_Strcasecmp(const char* left, const char* right);

// Loading "X.dll" opens "X.so". Null on failure.
PLATFORM_API void* WPX_LoadDSo(const char* path);
PLATFORM_API void* WPX_GetDsoSym(void* module, const char* name);
PLATFORM_API int WPX_UnloadDSo(void* module);
}

// The process-wide T, built on first use and never destroyed: a host may exit while our threads still run.
template <class T>
T& WPX_Immortal()
{
    static T* const instance = new T();
    return *instance;
}
