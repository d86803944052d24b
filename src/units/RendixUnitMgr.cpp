#include "units/RendixUnitMgr.h"

#include "core/LastError.h"
#include "core/TimeText.h"
#include "units/LibPaths.h"

#include <algorithm>
#include <bit>

namespace {

constexpr uint32_t kMaxDisplayBufCount = 50;
constexpr uint32_t kMainRegion = 0;
constexpr int kNoPort = -1;

constexpr UnitDescription kDescription = {
    .loaderName = "CRendixUnitMgr::LoadRendixLib",
    .unloaderName = "CRendixUnitMgr::UnloadRendixLib",
    .loadError = QV_ERROR_LOAD_PLAYER,
    .alreadyLoaded = {"Rendix.dll Already Load, m_iInitCount = %d"},
    .loadFailed = {"Load Rendix failed[syserr: %d]", LogLevel::Error},
    .loaded = {"Rendix.dll Load Succ, m_iInitCount = %d"},
    .notLoaded = {"Rendix.dll Not Load, m_iInitCount = %d"},
    .released = {"Rendix.dll Unload, m_iInitCount = %d"},
    .unloaded = {"Rendix.dll Unload, m_iInitCount = %d"},
};

} // namespace

// The two forms of a call, in the name of the wrapper that makes it: one that can be refused and gives 0 or
// -1, and one that gives the player's own result.
#define COMMAND(function, ...) Command(THIS_FUNCTION, QV_ERROR_BASE_PLAYER, m_api.function, __VA_ARGS__)
#define QUERY(otherwise, function, ...)                                                                      \
    (Has(THIS_FUNCTION, m_api.function) ? m_api.function(__VA_ARGS__) : otherwise)

CRendixUnitMgr::CRendixUnitMgr() : CUnit(kDescription, m_api) {}

bool CRendixUnitMgr::LoadRendixLib()
{
    return Load(GetRendixLibPath().c_str());
}

bool CRendixUnitMgr::Has(const char* where, const CFunctionEntry& function) const
{
    if (!IsLoaded())
    {
        LOG_ERROR_AT(where, "%s dll(Rendix.dll) Not Load\n", where);
        return false;
    }
    if (!function)
        SetSDKLastError(QV_ERROR_PLAYER_FUNCTION_MISSING);
    return static_cast<bool>(function);
}

int CRendixUnitMgr::Checked(int result, int port, int errorBase)
{
    return result ? 0 : Fail(Rendix_GetLastError(port) + errorBase);
}

template <class Function, class... Arguments>
int CRendixUnitMgr::Command(const char* where, int errorBase, const Function& function, int port,
                            Arguments... arguments)
{
    return Has(where, function) ? Checked(function(port, arguments...), port, errorBase) : -1;
}

void CRendixUnitMgr::SetDisplayBufCount(uint32_t count)
{
    m_displayBufCount = std::clamp(count, 1U, kMaxDisplayBufCount);
}

int CRendixUnitMgr::GetPort(int& port)
{
    port = kNoPort;
    if (!Has(THIS_FUNCTION, m_api.Rndx_GetPort))
        return -1;
    return Checked(m_api.Rndx_GetPort(&port), kNoPort, QV_ERROR_BASE_PLAYER);
}

int CRendixUnitMgr::FreePort(int port)
{
    return COMMAND(Rndx_FreePort, port);
}

int CRendixUnitMgr::OpenStream(int port, const uint8_t* header, uint32_t headerLength, uint32_t bufferSize)
{
    return Command(THIS_FUNCTION, QV_ERROR_BASE_PLAYER_OPEN, m_api.Rndx_OpenStream, port, header,
                   headerLength, bufferSize);
}

int CRendixUnitMgr::CloseStream(int port)
{
    return COMMAND(Rndx_CloseStream, port);
}

int CRendixUnitMgr::SetStreamOpenMode(int port, uint32_t /*mode*/)
{
    if (COMMAND(Rndx_SetStreamOpenMode, port, RNDX_STREAM_PACED) != 0)
        return -1;
    LOG_INFO("%s. nPort:%d, nMode:%d", "设置播放模式成功", port, RNDX_STREAM_PACED);
    return 0;
}

int CRendixUnitMgr::SetTimerType(int port)
{
    return COMMAND(Rndx_SetTimerType, port, RNDX_TIMER_PRECISE, /*reserved=*/0U);
}

int CRendixUnitMgr::SetDisplayBuf(int port)
{
    return COMMAND(Rndx_SetDisplayBuf, port, m_displayBufCount.load());
}

int CRendixUnitMgr::ResetSourceBuffer(int port)
{
    LOG_ERROR("ResetSourceBuffer nPort = %d", port);
    const int result = COMMAND(Rndx_ResetSourceBuffer, port);
    if (result != 0 && m_api.Rndx_ResetSourceBuffer)
        LOG_ERROR(" ResetSourceBuffer ret = %d nPort = %d", Rendix_GetLastError(port), port);
    return result;
}

int CRendixUnitMgr::CloseFile(int port)
{
    return COMMAND(Rndx_CloseFile, port);
}

int CRendixUnitMgr::Play(int port, void* window)
{
    return Command(THIS_FUNCTION, QV_ERROR_BASE_PLAYER_PLAY, m_api.Rndx_Play, port, window);
}

int CRendixUnitMgr::Stop(int port)
{
    if (IsLoaded())
        LOG_INFO("Stopping the player, nPort:%d", port);
    return COMMAND(Rndx_Stop, port);
}

int CRendixUnitMgr::Pause(int port, bool pause)
{
    return COMMAND(Rndx_Pause, port, pause);
}

int CRendixUnitMgr::Fast(int port)
{
    return COMMAND(Rndx_Fast, port);
}

int CRendixUnitMgr::Slow(int port)
{
    return COMMAND(Rndx_Slow, port);
}

int CRendixUnitMgr::OneByOne(int port)
{
    return COMMAND(Rndx_OneByOne, port);
}

int CRendixUnitMgr::RefreshPlay(int port)
{
    return COMMAND(Rndx_RefreshPlay, port);
}

int CRendixUnitMgr::SetVideoWindow(int port, void* window)
{
    return COMMAND(Rndx_SetVideoWindow, port, kMainRegion, window);
}

int CRendixUnitMgr::SetDisplayRegion(int port, uint32_t region, const Rndx_Rect* source, void* window,
                                     bool enable)
{
    return COMMAND(Rndx_SetDisplayRegion, port, region, source, window, enable);
}

int CRendixUnitMgr::GetPictureSize(int port, int& width, int& height)
{
    return COMMAND(Rndx_GetPictureSize, port, &width, &height);
}

int CRendixUnitMgr::GetJPEG(int port, uint8_t* buffer, uint32_t bufferSize, uint32_t& pictureSize)
{
    return COMMAND(Rndx_GetJPEG, port, buffer, bufferSize, &pictureSize);
}

int CRendixUnitMgr::PlaySound(int port)
{
    const int result = COMMAND(Rndx_PlaySound, port);
    if (result != 0 && m_api.Rndx_PlaySound)
        LOG_ERROR("pRndx_PlaySound failed,LastError:%d nPort:%d", Rendix_GetLastError(port), port);
    return result;
}

int CRendixUnitMgr::StopSound()
{
    if (!Has(THIS_FUNCTION, m_api.Rndx_StopSound))
        return -1;
    return Checked(m_api.Rndx_StopSound(), kNoPort, QV_ERROR_BASE_PLAYER);
}

int CRendixUnitMgr::SetVolume(int port, uint16_t volume)
{
    return COMMAND(Rndx_SetVolume, port, volume);
}

int CRendixUnitMgr::RigisterDrawFun(int port, Rndx_DrawCallBack callback, int32_t user)
{
    return COMMAND(Rndx_RigisterDrawFun, port, callback, user);
}

int CRendixUnitMgr::SetFileEndCallback(int port, Rndx_FileEndCallBack callback, void* user)
{
    return COMMAND(Rndx_SetFileEndCallback, port, callback, user);
}

int CRendixUnitMgr::SetEncTypeChangeCallBack(int port, Rndx_EncTypeChangeCallBack callback, int32_t user)
{
    return COMMAND(Rndx_SetEncTypeChangeCallBack, port, callback, user);
}

int CRendixUnitMgr::SetDecCallBackExMend(int port, Rndx_DecodeCallBack callback, int32_t user)
{
    return COMMAND(Rndx_SetDecCallBackExMend, port, callback, /*destination=*/nullptr, 0, user);
}

bool CRendixUnitMgr::SetSecretKey(int port, const char* key)
{
    return COMMAND(Rndx_SetSecretKey, port, RNDX_KEY_AES, key, RNDX_KEY_BITS) == 0;
}

bool CRendixUnitMgr::OpenFile(int port, const char* fileName)
{
    if (COMMAND(Rndx_OpenFile, port, fileName) == 0)
        return true;
    if (m_api.Rndx_OpenFile)
        LOG_INFO(
            "CGetRendixAPI()->pRndx_OpenFile(nPort：%d,sFileName:%s) failed,Rendix_GetLastError(nPort):%d",
            port, fileName ? fileName : "", Rendix_GetLastError(port));
    return false;
}

bool CRendixUnitMgr::InputData(int port, const uint8_t* data, uint32_t length)
{
    return QUERY(0, Rndx_InputData, port, data, length) != 0;
}

bool CRendixUnitMgr::SetPlayPos(int port, float ratio)
{
    return QUERY(0, Rndx_SetPlayPos, port, ratio) != 0;
}

bool CRendixUnitMgr::SetPlayedTimeEx(int port, uint32_t milliseconds)
{
    return QUERY(0, Rndx_SetPlayedTimeEx, port, milliseconds) != 0;
}

bool CRendixUnitMgr::GetFileTimeEx(int port, int64_t& start, int64_t& stop)
{
    if (!Has(THIS_FUNCTION, m_api.Rndx_GetFileTimeEx))
        return false;

    uint32_t packedStart = 0;
    uint32_t packedStop = 0;
    if (!m_api.Rndx_GetFileTimeEx(port, &packedStart, &packedStop))
    {
        LOG_ERROR("GetRendixAPI()->pRndx_GetFileTimeEx failed.err:%d", Rendix_GetLastError(port));
        return false;
    }
    start = PlayerTimeToSeconds(packedStart);
    stop = PlayerTimeToSeconds(packedStop);
    return true;
}

bool CRendixUnitMgr::SetFileRefCallBack(int port)
{
    return QUERY(0, Rndx_SetFileRefCallBack, port, &FileRefDone, this) != 0;
}

bool CRendixUnitMgr::SetDisplayCallBackEx(int port, Rndx_DisplayCallBack callback, void* user)
{
    // The play does without it, so its absence is no error.
    return m_api.Rndx_SetDisplayCallBackEx && m_api.Rndx_SetDisplayCallBackEx(port, callback, user);
}

uint32_t CRendixUnitMgr::GetSourceBufferRemain(int port)
{
    return QUERY(0, Rndx_GetSourceBufferRemain, port);
}

uint32_t CRendixUnitMgr::GetGetBufferValue(int port)
{
    return QUERY(0, Rndx_GetBufferValue, port, RNDX_BUFFER_PICTURES);
}

uint32_t CRendixUnitMgr::GetFileTime(int port)
{
    return QUERY(0, Rndx_GetFileTime, port);
}

uint32_t CRendixUnitMgr::GetPlayedTimeEx(int port)
{
    return QUERY(0, Rndx_GetPlayedTimeEx, port);
}

uint32_t CRendixUnitMgr::GetCurrentFrameRate(int port)
{
    return QUERY(0, Rndx_GetCurrentFrameRate, port);
}

uint16_t CRendixUnitMgr::GetVolume(int port)
{
    return QUERY(0, Rndx_GetVolume, port);
}

uint32_t CRendixUnitMgr::GetSpecialData(int port)
{
    return QUERY(RNDX_NO_TIME, Rndx_GetSpecialData, port);
}

int CRendixUnitMgr::Rendix_GetLastError(int port)
{
    return QUERY(-1, Rndx_GetLastError, port);
}

int64_t PlayerTimeToSeconds(uint32_t packedTime)
{
    const auto time = std::bit_cast<Rndx_PackedTime>(packedTime);
    return LocalTimeToSeconds(Rndx_PackedTime::kFirstYear + time.year, time.month, time.day, time.hour,
                              time.minute, time.second);
}

void FileRefDone(int port, void* /*user*/)
{
    LOG_INFO("%s. nPort:%d", "已经建立好索引", port);
}
