#pragma once

#include <annotations.h>

#include <cstdint>

// The record-file editor. Any thread may call it.

enum MERGIX_Result : int
{
    MERGIX_OK = 0,
    MERGIX_ERROR_HANDLE = 1,
};

extern "C" {
// Null on failure.
PLATFORM_API void* MERGIX_CreateHandle();
PLATFORM_API int MERGIX_DestroyHandle(void* handle);

// Ends the handle's running job, if it has one.
PLATFORM_API int MERGIX_Stop(void* handle);

// The stand-in edits nothing, and does not export these.
PLATFORM_API int MERGIX_Clip(void* handle, const char* source, const char* target, uint32_t begin,
                             uint32_t end);
PLATFORM_API int MERGIX_AddToMergeList(void* handle, const char* file, uint32_t begin, uint32_t end);
PLATFORM_API int MERGIX_MergeFileInList(void* handle, const char* target);
PLATFORM_API int MERGIX_ClearMergeList(void* handle);
}
