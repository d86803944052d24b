#pragma once

#include <annotations.h>

#include <cstddef>
#include <cstdint>

// The re-packager: copies the frames of a stream into another container, in a file or through a callback. It
// never re-encodes. The output begins at a key frame, and after damage it goes on at the next one.
//
// Call order: Create, SetEncryptKey for an encrypted stream, Start, InputData..., Stop, Release. Any thread
// may call; the calls on one handle are serialised, and none may run beside or after its Release.

enum MUXORA_TargetType : uint32_t
{
    MUXORA_TARGET_MP4 = 1,
    MUXORA_TARGET_PS = 2,
};

enum MUXORA_Result : int
{
    MUXORA_OK = 0,
    MUXORA_ERROR_ARGUMENT = 1,
    MUXORA_ERROR_ORDER = 2,
    MUXORA_ERROR_HEADER = 3,
    MUXORA_ERROR_TARGET_TYPE = 4,
    MUXORA_ERROR_KEY = 5,
    MUXORA_ERROR_OPEN_FILE = 6,
    MUXORA_ERROR_WRITE = 7,
    MUXORA_ERROR_RESOURCE = 8,
};

constexpr uint32_t MUXORA_DATA_STREAM = 0;
constexpr uint32_t MUXORA_KEY_AES = 1;
constexpr uint32_t MUXORA_KEY_BITS = 128;

struct MUXORA_CreateParam
{
    const uint8_t* pHeader;
    uint32_t dwHeaderLen;
    uint32_t dwTargetType; // MUXORA_TargetType
    uint8_t byReserved[24];
};
static_assert(sizeof(MUXORA_CreateParam) == 40);
static_assert(offsetof(MUXORA_CreateParam, dwHeaderLen) == 8 &&
              offsetof(MUXORA_CreateParam, dwTargetType) == 12);

struct MUXORA_OutputData
{
    const uint8_t* pData;
    uint32_t dwDataLen;
};
static_assert(sizeof(MUXORA_OutputData) == 16);

// Receives every block that is added to the output, whether or not it also goes to a file. It runs inside
// InputData, ManualSwitch and Stop, and must not call the same handle.
using MUXORA_OutputCallBack = void (*)(const MUXORA_OutputData* output, uint32_t user);

extern "C" {
PLATFORM_API int MUXORA_Create(void** handle, const MUXORA_CreateParam* param);
PLATFORM_API int MUXORA_Release(void* handle);

// `key` is a text, of which the first keyBits / 8 characters count. A wrong key is refused.
PLATFORM_API int MUXORA_SetEncryptKey(void* handle, uint32_t keyType, const char* key, uint32_t keyBits);

// `sourcePath` must be null: the input comes through InputData. Without `targetPath` the output goes to the
// callback alone (MP4 in fragments). An encrypted stream needs its key, with one exception: MPEG-PS for the
// callback alone is handed on still encrypted.
PLATFORM_API int MUXORA_Start(void* handle, const char* sourcePath, const char* targetPath);
PLATFORM_API int MUXORA_RegisterOutputDataCallBack(void* handle, MUXORA_OutputCallBack callback,
                                                   uint32_t user);

// The stream, bare or in RTP, cut at any byte. A frame that cannot be used (MUXORA_ERROR_KEY for one that is
// damaged) is left out alone. Once a write has failed, every frame to be written fails with
// MUXORA_ERROR_WRITE until the next file begins, and that result outweighs any other of the same data.
PLATFORM_API int MUXORA_InputData(void* handle, uint32_t dataType, const uint8_t* data, uint32_t length);

// Creates the new file at once and moves to it at the next key frame, so that no frame is lost. If the
// conversion ends before that, the new file gets the latest key frame. On failure the old file goes on.
PLATFORM_API int MUXORA_ManualSwitch(void* handle, const char* targetPath);

// Completes and closes the file. If some of the output could not be written, it says so, once: the conversion
// has stopped all the same.
PLATFORM_API int MUXORA_Stop(void* handle);

// Nothing calls this, and the stand-in does not export it.
PLATFORM_API int MUXORA_AutoSwitch(void* handle, uint32_t minutes);
}
