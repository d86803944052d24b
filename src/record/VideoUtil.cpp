#include "record/VideoUtil.h"

#include "core/Files.h"
#include "core/Guarded.h"
#include "core/Log.h"
#include "units/RendixUnitMgr.h"

#include <map>

namespace {
constexpr auto kFirstFrameTimeout = 20s;
constexpr float kCoverPosition = 0.1F;
constexpr auto kSettleTime = 2s;

// How the player's callback finds the job that owns a port.
class CJobTable
{
public:
    void Enter(int port, WPX_Event& frameSeen)
    {
        WPX_Guard guard(&m_lock);
        m_events[port] = &frameSeen;
    }

    void Leave(int port)
    {
        WPX_Guard guard(&m_lock);
        m_events.erase(port);
    }

    void NoteFrame(int port)
    {
        WPX_Guard guard(&m_lock);
        if (const auto job = m_events.find(port); job != m_events.end())
            job->second->Set();
    }

private:
    WPX_Mutex m_lock;
    std::map<int, WPX_Event*> m_events GUARDED_BY(m_lock);
};

// Never 0, which a player that keeps no reason would report.
int PlayerFailure(int port, const char* call)
{
    const int error = CRendixUnitMgr::GetInstance().Rendix_GetLastError(port);
    LOG_ERROR("%s failed.err:%d", call, error);
    return error != 0 ? error : -1;
}
} // namespace

int CVideoUtil::GetCorverFormLocalVideo(const std::string& videoPath, std::string& coverPath)
{
    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    int port = -1;
    if (player.GetPort(port) != 0)
        return -1;

    JpegPicture cover;
    const int result = Guarded([&] { return CaptureCover(port, videoPath, cover); });
    WPX_Immortal<CJobTable>().Leave(port);
    player.FreePort(port);
    if (result != 0)
        return result;

    const std::string path = videoPath + ".jpg";
    if (!ReplaceFileContent(path, {reinterpret_cast<const char*>(cover.bytes.get()), cover.size}))
        return -1;
    coverPath = path;
    return 0;
}

int CVideoUtil::CaptureCover(int port, const std::string& videoPath, JpegPicture& cover)
{
    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    WPX_Immortal<CJobTable>().Enter(port, m_frameSeen);
    player.SetFileRefCallBack(port);
    player.SetDecCallBackExMend(port, &DecodeCallBack, /*user=*/0);
    if (!player.OpenFile(port, videoPath.c_str()))
        return PlayerFailure(port, "OpenFile");

    const int result = CaptureFromOpenFile(port, cover);
    player.CloseFile(port);
    return result;
}

int CVideoUtil::CaptureFromOpenFile(int port, JpegPicture& cover)
{
    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    if (player.GetFileTime(port) == 0)
        return PlayerFailure(port, "GetFileTime");
    player.SetFileRefCallBack(port);
    if (player.Play(port, /*window=*/nullptr) != 0)
        return PlayerFailure(port, "Play");
    if (!m_frameSeen.Wait(kFirstFrameTimeout))
        return -1;

    if (!player.SetPlayPos(port, kCoverPosition))
        return PlayerFailure(port, "SetPlayPos");
    WPX_Sleep(kSettleTime); // the player does not tell when it has got there

    int width = 0;
    int height = 0;
    if (player.GetPictureSize(port, width, height) != 0)
        return PlayerFailure(port, "GetPictureSize");
    auto picture = CaptureJpeg(port);
    if (!picture)
    {
        PlayerFailure(port, "GetJPEG");
        return -1;
    }
    cover = std::move(*picture);
    return 0;
}

void CVideoUtil::DecodeCallBack(int port, const uint8_t*, int, const Rndx_FrameInfo* info, int32_t, int32_t)
{
    if (info && (info->nType == RNDX_FRAME_YUV || info->nType == RNDX_FRAME_RGB))
        WPX_Immortal<CJobTable>().NoteFrame(port);
}
