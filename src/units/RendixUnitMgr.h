#pragma once

#include "units/Unit.h"

#include <Rendix.h>

#include <atomic>
#include <cstdint>

struct RendixApi : CFunctionTable
{
    UNIT_FUNCTION(Rndx_OpenStream);
    UNIT_FUNCTION(Rndx_CloseStream);
    UNIT_FUNCTION(Rndx_PlaySound);
    UNIT_FUNCTION(Rndx_StopSound);
    UNIT_FUNCTION(Rndx_SetVolume);
    UNIT_FUNCTION(Rndx_GetVolume);
    UNIT_FUNCTION(Rndx_Play);
    UNIT_FUNCTION(Rndx_InputData);
    UNIT_FUNCTION(Rndx_Stop);
    UNIT_FUNCTION(Rndx_SetStreamOpenMode);
    UNIT_FUNCTION(Rndx_GetPictureSize);
    UNIT_FUNCTION(Rndx_SetDisplayBuf);
    UNIT_FUNCTION(Rndx_GetPort);
    UNIT_FUNCTION(Rndx_FreePort);
    UNIT_FUNCTION(Rndx_GetJPEG);
    UNIT_FUNCTION(Rndx_GetLastError);
    UNIT_FUNCTION(Rndx_RigisterDrawFun);
    UNIT_FUNCTION(Rndx_Pause);
    UNIT_FUNCTION(Rndx_Fast);
    UNIT_FUNCTION(Rndx_Slow);
    UNIT_FUNCTION(Rndx_GetPlayedTime);
    UNIT_FUNCTION(Rndx_GetSpecialData);
    UNIT_FUNCTION(Rndx_ResetSourceBuffer);
    UNIT_FUNCTION(Rndx_GetSourceBufferRemain);
    UNIT_FUNCTION(Rndx_OneByOne);
    UNIT_FUNCTION(Rndx_RefreshPlay);
    UNIT_FUNCTION(Rndx_SetDisplayCallBack);
    UNIT_FUNCTION(Rndx_SetTimerType);
    UNIT_FUNCTION(Rndx_SetVideoWindow);
    UNIT_FUNCTION(Rndx_SetDisplayRegion);
    UNIT_FUNCTION(Rndx_GetCurrentFrameRate);
    UNIT_FUNCTION(Rndx_GetPlayedTimeEx);
    UNIT_FUNCTION(Rndx_GetBufferValue);
    UNIT_FUNCTION(Rndx_OpenFile);
    UNIT_FUNCTION(Rndx_GetFileTime);
    UNIT_FUNCTION(Rndx_GetFileTimeEx);
    UNIT_FUNCTION(Rndx_SetPlayPos);
    UNIT_FUNCTION(Rndx_SetFileEndCallback);
    UNIT_FUNCTION(Rndx_CloseFile);
    UNIT_FUNCTION(Rndx_SetPlayedTimeEx);
    UNIT_FUNCTION(Rndx_SetFileRefCallBack);
    UNIT_FUNCTION(Rndx_SetEncTypeChangeCallBack);
    UNIT_FUNCTION(Rndx_SetDecCallBackExMend);
    UNIT_FUNCTION(Rndx_SetSecretKey);
    UNIT_FUNCTION(Rndx_ConvertToJpegFile);
    UNIT_FUNCTION(Rndx_SetDisplayCallBackEx);
};

// The adapter of the player library; <Rendix.h> says what each call does. Any thread may call it.
//
// Every call fails with a log line and no error code while the player is not loaded, and with
// QV_ERROR_PLAYER_FUNCTION_MISSING when the player lacks the function.
class CRendixUnitMgr : public CUnit
{
public:
    CRendixUnitMgr();
    static CRendixUnitMgr& GetInstance() { return WPX_Immortal<CRendixUnitMgr>(); }

    bool LoadRendixLib();
    bool UnloadRendixLib() { return Unload(); }
    RendixApi& GetRendixAPI() { return m_api; }

    // What SetDisplayBuf passes from now on; brought into the range 1 to 50.
    void SetDisplayBufCount(uint32_t count);

    // 0, or -1. A refusal sets the last error to the player's plus QV_ERROR_BASE_PLAYER; OpenStream and Play
    // have bases of their own.
    int GetPort(int& port);
    int FreePort(int port);
    int OpenStream(int port, const uint8_t* header, uint32_t headerLength, uint32_t bufferSize);
    int CloseStream(int port);
    int SetStreamOpenMode(int port, uint32_t mode); // always paced, whatever the mode
    int SetTimerType(int port);
    int SetDisplayBuf(int port);
    int ResetSourceBuffer(int port);
    int CloseFile(int port);
    int Play(int port, void* window);
    int Stop(int port);
    int Pause(int port, bool pause);
    int Fast(int port);
    int Slow(int port);
    int OneByOne(int port);
    int RefreshPlay(int port);
    int SetVideoWindow(int port, void* window);
    int SetDisplayRegion(int port, uint32_t region, const Rndx_Rect* source, void* window, bool enable);
    int GetPictureSize(int port, int& width, int& height);
    int GetJPEG(int port, uint8_t* buffer, uint32_t bufferSize, uint32_t& pictureSize);
    int PlaySound(int port);
    int StopSound();
    int SetVolume(int port, uint16_t volume);
    int RigisterDrawFun(int port, Rndx_DrawCallBack callback, int32_t user);
    int SetFileEndCallback(int port, Rndx_FileEndCallBack callback, void* user);
    int SetEncTypeChangeCallBack(int port, Rndx_EncTypeChangeCallBack callback, int32_t user);
    int SetDecCallBackExMend(int port, Rndx_DecodeCallBack callback, int32_t user);

    // True on success; a refusal sets the last error in the same way.
    bool SetSecretKey(int port, const char* key);
    bool OpenFile(int port, const char* fileName);

    // True on success; a refusal leaves the last error alone.
    bool InputData(int port, const uint8_t* data, uint32_t length);
    bool SetPlayPos(int port, float ratio);
    bool SetPlayedTimeEx(int port, uint32_t milliseconds);
    bool GetFileTimeEx(int port, int64_t& start, int64_t& stop); // seconds since 1970
    bool SetFileRefCallBack(int port);                           // to FileRefDone
    bool SetDisplayCallBackEx(int port, Rndx_DisplayCallBack callback, void* user);

    // The player's value, or 0 when it cannot be asked.
    uint32_t GetSourceBufferRemain(int port);
    uint32_t GetGetBufferValue(int port); // the pictures that wait to be shown
    uint32_t GetFileTime(int port);
    uint32_t GetPlayedTimeEx(int port);
    uint32_t GetCurrentFrameRate(int port);
    uint16_t GetVolume(int port);

    uint32_t GetSpecialData(int port); // a packed time, or RNDX_NO_TIME
    int Rendix_GetLastError(int port); // -1 when the player cannot be asked

private:
    static constexpr uint32_t kDefaultDisplayBufCount = 10;

    bool Has(const char* where, const CFunctionEntry& function) const;
    int Checked(int result, int port, int errorBase);

    template <class Function, class... Arguments>
    int Command(const char* where, int errorBase, const Function& function, int port, Arguments... arguments);

    RendixApi m_api;
    std::atomic<uint32_t> m_displayBufCount = kDefaultDisplayBufCount;
};

// The player's packed local time as seconds since 1970.
int64_t PlayerTimeToSeconds(uint32_t packedTime);

// The player's notice that a file can be positioned. It only logs.
void FileRefDone(int port, void* user);
