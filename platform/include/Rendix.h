#pragma once

#include <annotations.h>

#include <cstddef>
#include <cstdint>

// The player: decodes and shows streams and files on numbered ports.
//
// A function returns non-zero for success unless it says otherwise; Rndx_GetLastError gives the reason of the
// calling thread's last failure on the port, whatever other threads do with it meanwhile. Any thread may call
// any function.
//
// Each playing port has one thread, which runs its callbacks with no lock held: they may call the player.
// Rndx_Stop, Rndx_CloseStream, Rndx_CloseFile and Rndx_FreePort wait for a running callback (unless they are
// called from it), and none runs afterwards.
//
// A window is an X11 window id. Without one, or without a display, pictures are decoded off screen and
// everything else works the same.

constexpr int RNDX_MAX_PORTS = 1024;
constexpr uint32_t RNDX_MAX_REGIONS = 4;
constexpr uint32_t RNDX_NO_TIME = 0xFFFFFFFF;
constexpr uint32_t RNDX_KEY_AES = 1;
constexpr uint32_t RNDX_KEY_BITS = 128;
constexpr uint32_t RNDX_TIMER_PRECISE = 2;
constexpr uint32_t RNDX_BUFFER_PICTURES = 3;

enum Rndx_Error : int
{
    RNDX_OK = 0,
    RNDX_ERROR_ARGUMENT = 1,
    RNDX_ERROR_ORDER = 2, // the port is free, or in the wrong state
    RNDX_ERROR_NO_PORT = 3,
    RNDX_ERROR_RESOURCE = 4,
    RNDX_ERROR_HEADER = 5,
    RNDX_ERROR_OPEN_FILE = 6,
    RNDX_ERROR_BUFFER_FULL = 7,
    RNDX_ERROR_KEY = 8,
    RNDX_ERROR_NO_PICTURE = 9,
    RNDX_ERROR_BUFFER_TOO_SMALL = 10,
    RNDX_ERROR_SPEED_LIMIT = 11,
    RNDX_ERROR_NO_TIME = 12,
};

enum Rndx_StreamMode : uint32_t
{
    RNDX_STREAM_LIVE = 0,  // shown as it arrives; the default
    RNDX_STREAM_PACED = 1, // shown by its time stamps
};

enum Rndx_FrameType : int32_t
{
    RNDX_FRAME_YUV = 3,
    RNDX_FRAME_RGB = 7,
};

// A local date and time as the player packs it into 32 bits.
struct Rndx_PackedTime
{
    static constexpr int kFirstYear = 2000;

    uint32_t second : 6;
    uint32_t minute : 6;
    uint32_t hour : 5;
    uint32_t day : 5;
    uint32_t month : 4;
    uint32_t year : 6; // since kFirstYear
};
static_assert(sizeof(Rndx_PackedTime) == sizeof(uint32_t));

struct Rndx_Rect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct Rndx_FrameInfo
{
    int32_t nWidth;
    int32_t nHeight;
    int32_t nStamp; // the played time, in milliseconds
    int32_t nType;  // Rndx_FrameType
};
static_assert(sizeof(Rndx_FrameInfo) == 16 && offsetof(Rndx_FrameInfo, nType) == 12);

struct Rndx_DisplayInfo
{
    int32_t nPort;
    const uint8_t* pBuf;
    int32_t nBufLen;
    int32_t nWidth;
    int32_t nHeight;
    int32_t nStamp;
    int32_t nType;
    void* pUser;
};
static_assert(offsetof(Rndx_DisplayInfo, nPort) == 0 && offsetof(Rndx_DisplayInfo, nWidth) == 20);
static_assert(offsetof(Rndx_DisplayInfo, nHeight) == 24 && offsetof(Rndx_DisplayInfo, nType) == 32);
static_assert(sizeof(Rndx_DisplayInfo) == 48);

// For each picture, in this order: decoded, drawn (unless the player is catching up), displayed.
// The data is the picture's luma plane, in rows
// of size / height bytes. The device context is the window.
using Rndx_DecodeCallBack = void (*)(int port, const uint8_t* data, int size, const Rndx_FrameInfo* info,
                                     int32_t user, int32_t reserved);
using Rndx_DrawCallBack = void (*)(int port, void* deviceContext, int32_t user);
using Rndx_DisplayCallBack = void (*)(const Rndx_DisplayInfo* info);

// The size or the colour format of the pictures has changed in mid-stream.
using Rndx_EncTypeChangeCallBack = void (*)(int port, int32_t user);

// The file's last picture has been shown.
using Rndx_FileEndCallBack = void (*)(int port, void* user);

// The file can be positioned. Runs inside Rndx_OpenFile.
using Rndx_FileRefCallBack = void (*)(int port, void* user);

extern "C" {
// Ports. Freeing one stops it, closes it and forgets all of its settings.
PLATFORM_API int Rndx_GetPort(int* port);
PLATFORM_API int Rndx_FreePort(int port);
PLATFORM_API int Rndx_GetLastError(int port); // an Rndx_Error

// Streams. `key` is a text, of which the first keyBits / 8 characters count; whichever of Rndx_SetSecretKey
// and Rndx_OpenStream comes second refuses a wrong one.
PLATFORM_API int Rndx_SetSecretKey(int port, uint32_t keyType, const char* key, uint32_t keyBits);
PLATFORM_API int Rndx_SetStreamOpenMode(int port, uint32_t mode);
PLATFORM_API int Rndx_OpenStream(int port, const uint8_t* header, uint32_t headerLength, uint32_t bufferSize);
PLATFORM_API int Rndx_CloseStream(int port);

// Takes all of the data, cut at any byte, or none of it when the source buffer has no room. After damage or
// a lost frame the picture goes on at the next key frame.
PLATFORM_API int Rndx_InputData(int port, const uint8_t* data, uint32_t length);
PLATFORM_API int Rndx_ResetSourceBuffer(int port);

// The bytes of the whole frames that have not been played yet, and the pictures among them.
PLATFORM_API uint32_t Rndx_GetSourceBufferRemain(int port);
PLATFORM_API uint32_t Rndx_GetBufferValue(int port, uint32_t bufferType);

// How many pictures may be waiting in a live stream before the player catches up by not drawing them all.
PLATFORM_API int Rndx_SetDisplayBuf(int port, uint32_t count);

// The player has one timer, RNDX_TIMER_PRECISE, and refuses any other.
PLATFORM_API int Rndx_SetTimerType(int port, uint32_t type, uint32_t reserved);

// Files: MP4, MPEG-PS, or any other container with H.264 video.
PLATFORM_API int Rndx_OpenFile(int port, const char* path);
PLATFORM_API int Rndx_CloseFile(int port);
PLATFORM_API uint32_t Rndx_GetFileTime(int port); // the length in seconds; 0 on failure
PLATFORM_API int Rndx_GetFileTimeEx(int port, uint32_t* packedStart, uint32_t* packedStop);
PLATFORM_API int Rndx_SetPlayPos(int port, float ratio);
PLATFORM_API int Rndx_SetPlayedTimeEx(int port, uint32_t milliseconds);

// Playing. On a port that is playing, paused or stepping, Rndx_Play returns to normal play at normal speed.
// Rndx_Fast doubles the speed and Rndx_Slow halves it, up to 16 times either way.
PLATFORM_API int Rndx_Play(int port, void* window);
PLATFORM_API int Rndx_Stop(int port);
PLATFORM_API int Rndx_Pause(int port, uint32_t pause);
PLATFORM_API int Rndx_Fast(int port);
PLATFORM_API int Rndx_Slow(int port);
PLATFORM_API int Rndx_OneByOne(int port);

// The display. A region shows a rectangle of the picture (null: all of it) in a window. Region 0 is the main
// one: a null window leaves its window as it is, and disabling it shows the whole picture again.
PLATFORM_API int Rndx_SetVideoWindow(int port, uint32_t region, void* window);
PLATFORM_API int Rndx_SetDisplayRegion(int port, uint32_t region, const Rndx_Rect* source, void* window,
                                       int enable);
PLATFORM_API int Rndx_RefreshPlay(int port);

// The picture that was shown last.
PLATFORM_API int Rndx_GetPictureSize(int port, int* width, int* height);
PLATFORM_API int Rndx_GetJPEG(int port, uint8_t* buffer, uint32_t bufferSize, uint32_t* pictureSize);
PLATFORM_API uint32_t Rndx_GetSpecialData(int port);      // its time as an Rndx_PackedTime, or RNDX_NO_TIME
PLATFORM_API uint32_t Rndx_GetPlayedTime(int port);       // seconds
PLATFORM_API uint32_t Rndx_GetPlayedTimeEx(int port);     // milliseconds
PLATFORM_API uint32_t Rndx_GetCurrentFrameRate(int port); // of the stream, whatever the speed

// Sound, for one port at a time and at normal speed only. A port starts at the full volume, 0xFFFF.
PLATFORM_API int Rndx_PlaySound(int port);
PLATFORM_API int Rndx_StopSound();
PLATFORM_API int Rndx_SetVolume(int port, uint16_t volume);
PLATFORM_API uint16_t Rndx_GetVolume(int port);

// Callbacks; a null one is removed. `destination` must be null: pictures are not copied.
PLATFORM_API int Rndx_SetDecCallBackExMend(int port, Rndx_DecodeCallBack callback, uint8_t* destination,
                                           int destinationSize, int32_t user);
PLATFORM_API int Rndx_RigisterDrawFun(int port, Rndx_DrawCallBack callback, int32_t user);
PLATFORM_API int Rndx_SetDisplayCallBackEx(int port, Rndx_DisplayCallBack callback, void* user);
PLATFORM_API int Rndx_SetEncTypeChangeCallBack(int port, Rndx_EncTypeChangeCallBack callback, int32_t user);
PLATFORM_API int Rndx_SetFileEndCallback(int port, Rndx_FileEndCallBack callback, void* user);
PLATFORM_API int Rndx_SetFileRefCallBack(int port, Rndx_FileRefCallBack callback, void* user);

// Nothing calls these, and the stand-in does not export them.
PLATFORM_API int Rndx_SetDisplayCallBack(int port, Rndx_DisplayCallBack callback);
PLATFORM_API int Rndx_ConvertToJpegFile(const uint8_t* data, int size, int width, int height, int type,
                                        const char* path);
}
