// The talk client (vocra_lib), loaded at run time. Functions return 0 or, where not said otherwise, -1.
// The callbacks run on the talk's own thread, and never after its stop or destroy call has returned.
#pragma once

#include <annotations.h>

#include <cstdint>

enum VocraError : int32_t
{
    VOCRA_OK = 0,
    VOCRA_ERROR_PARAMETER = 1,
    VOCRA_ERROR_CONNECT_REFUSED = 2,
    VOCRA_ERROR_CLOSED_BY_DEVICE = 3,
    VOCRA_ERROR_OFFLINE = 4,
    VOCRA_ERROR_CREDENTIALS = 9
};

struct VocraTalk;

// Any message ends the talk; the code is a VocraError.
using VocraMsgCallback = void (*)(int code, void* user);
using VocraDataCallback = void (*)(const uint8_t* data, uint32_t length, void* user);

extern "C" {
PLATFORM_API int VOCRACLN_InitLib();
PLATFORM_API int VOCRACLN_FiniLib();
// Null on failure.
PLATFORM_API VocraTalk* VOCRACLN_CreateTalk();
PLATFORM_API int VOCRACLN_DestroyTalk(VocraTalk* talk);
PLATFORM_API int VOCRACLN_SetTalkEcdhEncry(VocraTalk* talk, const uint8_t* publicKey, int keyLength,
                                           uint8_t keyVersion);
PLATFORM_API int VOCRACLN_SetMsgCallBack(VocraTalk* talk, VocraMsgCallback callback, void* user);
PLATFORM_API int VOCRACLN_SetDataCallBack(VocraTalk* talk, VocraDataCallback callback, void* user);
// Opens the talk that a tts:// URL names and writes the device's audio type; 0 or a VocraError.
PLATFORM_API int VOCRACLN_StartTalkEx(VocraTalk* talk, const char* url, int* audioType, int64_t timestamp,
                                      const char* uuid);
PLATFORM_API int VOCRACLN_InputAudioData(VocraTalk* talk, const uint8_t* data, int length);
PLATFORM_API int VOCRACLN_StopTalk(VocraTalk* talk);
}
