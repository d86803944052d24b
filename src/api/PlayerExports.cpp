// Controlling a running play: its speed and position, its picture and its sound.
#include "api/Export.h"
#include "services/SoundConfig.h"

int QV_Pause(int session)
{
    return CallSession(session, &CVantrel::Pause);
}

int QV_Resume(int session)
{
    return CallSession(session, &CVantrel::Resume);
}

int QV_VantrelCtrl(int session, int scale, const char* osdTime, unsigned mode)
{
    return CallSession(session, &CVantrel::VantrelCtrl, scale, osdTime, mode);
}

float QV_GetScale(int session)
{
    return static_cast<float>(CallSession(session, &CVantrel::GetScale));
}

int QV_Slow(int session)
{
    return CallSession(session, &CVantrel::Slow);
}

int QV_Fast()
{
    return -1;
}

int QV_FrameForward(int session)
{
    return CallSession(session, &CVantrel::Frame);
}

int QV_Seek(int session, const char* startTime, const char* stopTime)
{
    const int result = CallSession(session, &CVantrel::Seek, startTime, stopTime);
    LOG_ERROR("CVantrelMgr::Seek  iRet= %d", result);
    return result;
}

int QV_ChangeRange(int session, const char* startTime, const char* stopTime)
{
    return CallSession(session, &CVantrel::ChangeRange, NullIfEmpty(startTime), NullIfEmpty(stopTime));
}

int QV_SetDecPos(int session, unsigned positionMs)
{
    return CallManager(&CVantrelMgr::SetDecPos, session, positionMs);
}

int QV_ResetPlayWnd(int session, void* window)
{
    return CallSession(session, &CVantrel::ResetPlayWnd, window);
}

int QV_RefreshPlay(int session)
{
    return CallSession(session, &CVantrel::RefreshPlay);
}

int QV_SetDisplayRegion(int session, unsigned region, const QV_Rect* rectangle, void* window, bool enable)
{
    return CallSession(session, &CVantrel::SetDisplayRegion, region, rectangle, window, enable);
}

int QV_GetPictureSize(int session, int* width, int* height)
{
    return CallSession(session, &CVantrel::GetPictureSize, width, height);
}

int QV_GetPlayedTime(int session)
{
    return CallSession(session, &CVantrel::GetPlayedTime);
}

int QV_GetOSDTime(int session, int time[6])
{
    return CallSession(session, &CVantrel::GetOSDTime, time);
}

int QV_GetSpecificTime(int session, int time[6], unsigned selector)
{
    return CallSession(session, &CVantrel::GetSpecificTime, time, selector);
}

int QV_StreamInfo(int session, unsigned* frameRate, unsigned* byteRate, uint64_t* totalBytes)
{
    return CallSession(session, &CVantrel::GetStreamInfo, frameRate, byteRate, totalBytes);
}

int QV_JPEGCapture(int session, const char* path)
{
    return CallSession(session, &CVantrel::JPEGCapturePicture, path);
}

int QV_JPEGCaptureEx(int session, unsigned char** picture, int* size)
{
    return CallSession(session, &CVantrel::JPEGCapturePictureEx, picture, size);
}

int QV_JPEGCaptureExFree(unsigned char* picture)
{
    if (!picture)
    {
        LOG_ERROR("JPEGCaptureExFree failed. pdata = NULL");
        return -1;
    }
    delete[] picture;
    return 0;
}

int QV_OpenSound(int session)
{
    return CallManager(&CVantrelMgr::OpenSound, session);
}

int QV_CloseSound(int session)
{
    return CallSession(session, &CVantrel::CloseSound);
}

int QV_SetVolume(int session, unsigned short volume)
{
    return CallSession(session, &CVantrel::SetVolume, volume);
}

unsigned short QV_GetVolume(int session)
{
    return static_cast<unsigned short>(CallSession(session, &CVantrel::GetVolume));
}

int QV_GetLocalSoundConfig(const char* serial, const char* channel, const char* user, char* out, int length)
{
    return Guarded(0, [&] {
        return SoundConfig::GetInstance().GetLocalSoundConfig(serial, channel, user, out, length);
    });
}
