// The audio library: it captures and encodes, and decodes and plays. Any thread may call it. Unless said
// otherwise a function returns VOXLANE_TRUE on success, and leaves the reason of a failure with the handle.
#pragma once

#include <annotations.h>

#include <cstddef>
#include <cstdint>

constexpr int VOXLANE_TRUE = 1;
constexpr int VOXLANE_NO_HANDLE = -1;
constexpr size_t VOXLANE_NAME_SIZE = 256;
constexpr int VOXLANE_FULL_VOLUME = 65535;

enum VoxlaneError : int32_t
{
    VOXLANE_ERROR_NONE = 1,
    VOXLANE_ERROR_HANDLE = 2,
    VOXLANE_ERROR_PARAMETER = 3,
    VOXLANE_ERROR_ORDER = 4,
    VOXLANE_ERROR_DEVICE = 5,
    VOXLANE_ERROR_FORMAT = 7,
    VOXLANE_ERROR_DATA = 8,
    VOXLANE_ERROR_RESOURCE = 9
};

enum VoxlaneEncoder : uint32_t
{
    VOXLANE_MPEG_AUDIO = 0,
    VOXLANE_G711_MU = 1,
    VOXLANE_G711_A = 2,
    VOXLANE_AAC_LOW_RATE = 3,
    VOXLANE_G726 = 4,
    VOXLANE_G722 = 5,
    VOXLANE_AAC = 6
};

struct TalkAudioParam
{
    uint16_t channels;
    uint16_t bitsPerSample;
    uint32_t sampleRate;
    uint32_t bitRate;
    VoxlaneEncoder encoder;
};
static_assert(sizeof(TalkAudioParam) == 16 && offsetof(TalkAudioParam, sampleRate) == 4 &&
              offsetof(TalkAudioParam, encoder) == 12);

struct VoxlaneFrame
{
    const uint8_t* data;
    uint32_t length;
};

// Runs on the handle's own thread, and never after the capture has been stopped or released.
using VoxlaneFrameCallback = void (*)(const VoxlaneFrame* frame, void* user);

extern "C" {
// A name has room for VOXLANE_NAME_SIZE characters. The first device is the best to use.
PLATFORM_API int VOXLANE_GetCaptureDeviceNum(uint32_t* count);
PLATFORM_API int VOXLANE_GetOneCaptureDeviceName(uint32_t index, char* name);
PLATFORM_API int VOXLANE_GetPlayDeviceNum(uint32_t* count);
PLATFORM_API int VOXLANE_GetOnePlayDeviceName(uint32_t index, char* name);

PLATFORM_API int VOXLANE_CreateCaptureHandleEx(int* handle, const char* deviceName);
PLATFORM_API int VOXLANE_RegisterOutputDataCallBackEx(int handle, const TalkAudioParam* format,
                                                      VoxlaneFrameCallback callback, void* user);
PLATFORM_API int VOXLANE_StartCapture(int handle);
PLATFORM_API int VOXLANE_StopCapture(int handle);
PLATFORM_API int VOXLANE_ReleaseCaptureHandle(int handle);

PLATFORM_API int VOXLANE_CreatePlayHandleEx(int* handle, const char* deviceName);
PLATFORM_API int VOXLANE_OpenStreamEx(int handle, const TalkAudioParam* format);
PLATFORM_API int VOXLANE_StartPlay(int handle);
// Takes one whole encoded frame.
PLATFORM_API int VOXLANE_InputStreamData(int handle, const uint8_t* data, uint32_t length);
PLATFORM_API int VOXLANE_StopPlay(int handle);
PLATFORM_API int VOXLANE_ReleasePlayHandle(int handle);

// Set from 0 to 1, read from 0 to VOXLANE_FULL_VOLUME.
PLATFORM_API int VOXLANE_SetVolume(int handle, float volume);
PLATFORM_API int VOXLANE_GetVolume(int handle, float* volume);

// A VoxlaneError. For a handle that does not exist, that of the calling thread's last call without one.
PLATFORM_API int VOXLANE_GetLastError(int handle);
}
