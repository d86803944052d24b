// The machine-signature library, loaded at run time. Every function writes NUL-terminated texts into buffers
// of HD_TEXT_SIZE characters and returns 0 on success. The texts are the same from run to run.
#pragma once

#include <annotations.h>

#include <cstddef>

constexpr size_t HD_TEXT_SIZE = 64;

extern "C" {
PLATFORM_API int HD_GetHDSerial(char* serial, char* model);
PLATFORM_API int HD_GetMACAddr(char* address);
PLATFORM_API int HD_GetComputerName(char* name);
PLATFORM_API int HD_GetHDSign(char* signature);
}
