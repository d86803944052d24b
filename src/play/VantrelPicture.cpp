// What the host can ask of the picture on the screen. Any thread may, the player's callbacks included.
#include "play/Vantrel.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"
#include "play/HostTime.h"
#include "units/PlayerSnapshot.h"
#include "units/RendixUnitMgr.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace {
// The height that gives a picture of this width the shape "a:b"; `height` itself for any other text.
int HeightForScale(const std::string& videoScale, int width, int height)
{
    const auto sides = Split(videoScale, ':');
    if (sides.size() < 2)
        return height;
    const int across = LeadingInteger(sides[0]);
    const int down = LeadingInteger(sides[1]);
    if (across < 1 || down < 1)
        return height;

    LOG_INFO("%s:%d*%d, %s:%d:%d", "转换真实分辨率, 转换前为", width, height, "转换真实分辨率, 比例为",
             across, down);
    return static_cast<int>(std::min<int64_t>(int64_t{width} * down / across, INT_MAX));
}
} // namespace

int CVantrel::ResetPlayWnd(void* window)
{
    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    m_hPlayWnd = window;
    const auto port = m_PlayerPort.Borrow();
    LOG_INFO("Start ResetPlayWnd: PlayID:%d, SessionId:%s, m_iPlayPort:%d", m_iPlayID, SessionId().c_str(),
             int{port});
    const int result = player.SetVideoWindow(port, window);
    LOG_INFO("GetRendixUnitMgr()->SetVideoWindow = %d\n", result);
    LOG_INFO("GetRendixUnitMgr()->GetLastError = %d\n", player.Rendix_GetLastError(port));
    LOG_INFO("End ResetPlayWnd: PlayID:%d, SessionId:%s", m_iPlayID, SessionId().c_str());
    return result;
}

int CVantrel::SetDisplayRegion(unsigned region, const QV_Rect* rectangle, void* window, bool enable)
{
    if (!m_bPlaying)
        return Fail(QV_ERROR_WRONG_ORDER);
    const auto source = std::bit_cast<Rndx_Rect>(rectangle ? *rectangle : QV_Rect{});
    return CRendixUnitMgr::GetInstance().SetDisplayRegion(m_PlayerPort.Borrow(), region,
                                                          rectangle ? &source : nullptr, window, enable);
}

int CVantrel::GetPictureSize(int* width, int* height)
{
    LOG_INFO("Start GetPictureSize: PlayID:%d, SessionId:%s, iPlayID:%d", m_iPlayID, SessionId().c_str(),
             m_iPlayID);
    if (!m_bPlaying)
    {
        LOG_ERROR("RefreshPlay ERROR ");
        return Fail(QV_ERROR_WRONG_ORDER);
    }
    if (!width || !height)
    {
        LOG_ERROR("lWith  lHight NULL");
        return Fail(QV_ERROR_WRONG_ORDER);
    }

    *width = *height = 0;
    const int result = CRendixUnitMgr::GetInstance().GetPictureSize(m_PlayerPort.Borrow(), *width, *height);
    if (const auto preview = PreviewParam())
        *height = HeightForScale(preview->device.videoScale, *width, *height);
    LOG_INFO("End GetPictureSize: PlayID:%d, SessionId:%s", m_iPlayID, SessionId().c_str());
    return result;
}

int CVantrel::GetStreamInfo(unsigned* frameRate, unsigned* byteRate, uint64_t* totalBytes)
{
    if (!frameRate || !byteRate || !totalBytes)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    const CRateMeter::Reading bytes = m_RateMeter.Read();
    *frameRate = CRendixUnitMgr::GetInstance().GetCurrentFrameRate(m_PlayerPort.Borrow());
    *byteRate = static_cast<unsigned>(bytes.lastSecond);
    *totalBytes = bytes.total;
    return 0;
}

int CVantrel::GetPlayedTime()
{
    return static_cast<int>(CRendixUnitMgr::GetInstance().GetPlayedTimeEx(m_PlayerPort.Borrow()));
}

std::optional<CalendarTime> CVantrel::ShownTime()
{
    const uint32_t word = CRendixUnitMgr::GetInstance().GetSpecialData(m_PlayerPort.Borrow());
    if (word == RNDX_NO_TIME)
        return std::nullopt;
    const auto time = std::bit_cast<Rndx_PackedTime>(word);
    return CalendarTime{
        Rndx_PackedTime::kFirstYear + time.year, time.month, time.day, time.hour, time.minute, time.second};
}

int CVantrel::GetOSDTime(int* time)
{
    return time ? WriteHostTime(ShownTime(), time) : Fail(QV_ERROR_BAD_ARGUMENT);
}

int64_t CVantrel::GetOSDTimeT()
{
    const auto time = ShownTime();
    return time ? ToSeconds(*time) : 0;
}

std::string CVantrel::ConvertOSDTime()
{
    if (const auto time = ShownTime())
        return FormatTimeText(*time);
    LOG_ERROR("GetOSDTime error, return -1");
    return {};
}

int CVantrel::JPEGCapturePicture(const char* path)
{
    if (!path)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    const auto picture = CaptureJpeg(m_PlayerPort.Borrow());
    if (!picture)
        return -1;

    WPX_File file = WPX_File::Create(path);
    if (!file)
        return Fail(QV_ERROR_FILE_OPEN);
    return file.Write(picture->bytes.get(), picture->size) && file.Close() ? 0 : Fail(QV_ERROR_FILE_WRITE);
}

int CVantrel::JPEGCapturePictureEx(unsigned char** picture, int* size)
{
    if (!picture || !size)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    auto captured = CaptureJpeg(m_PlayerPort.Borrow());
    if (!captured)
        return -1;
    *size = static_cast<int>(captured->size);
    *picture = captured->bytes.release();
    return 0;
}
