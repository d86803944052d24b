// Playing a local file.
#include "play/Vantrel.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/Text.h"
#include "units/RendixUnitMgr.h"

namespace {
// In seconds; -1 when the player cannot tell.
int64_t GetFileTotalTime(int port)
{
    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    int64_t start = 0;
    int64_t stop = 0;
    if (!player.GetFileTimeEx(port, start, stop))
    {
        LOG_ERROR("GetFileTimeEx failed.err:%d", player.Rendix_GetLastError(port));
        return -1;
    }
    LOG_INFO("file startTime:%lld endTime:%lld", static_cast<long long>(start), static_cast<long long>(stop));
    return stop - start;
}

void SetFilePlayPos(int port, uint32_t seconds)
{
    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    const auto total = static_cast<double>(GetFileTotalTime(port));
    if (total > 0 && !player.SetPlayPos(port, static_cast<float>(seconds / total)))
        LOG_ERROR("SetPlayPos failed.err:%d", player.Rendix_GetLastError(port));
}

void MoveTo(int port, uint32_t positionMs)
{
    if (!CRendixUnitMgr::GetInstance().SetPlayedTimeEx(port, positionMs))
        SetFilePlayPos(port, positionMs / std::milli::den);
}
} // namespace

int CVantrel::PlayFile(const char* path, unsigned startMs, void* window, const char* key)
{
    if (IsEmpty(path))
        return Fail(QV_ERROR_BAD_ARGUMENT);
    auto task = std::make_unique<UrlPlayTask>(
        UrlPlayTask{.window = window, .fileName = path, .startPositionMs = startMs, .key = TextOrEmpty(key)});
    WPX_Guard guard(&m_RequestLock);
    ForgetPreviewParam(); // a file ends the camera's play, and later itself, with no stop request
    TaskQueue().AddTask(std::move(task), TaskType::PlayFile);
    return 0;
}

void CVantrel::TaskPlayFile(const UrlPlayTask& task)
{
    if (m_bPlayStopping)
        return;
    m_hPlayWnd = task.window;
    if (IsPlayingFile() && m_strFileName == task.fileName)
    {
        m_bFileEnded = false;
        return MoveTo(m_PlayerPort.Borrow(), task.startPositionMs);
    }
    if (m_bPlaying || m_Reconnect.IsActive())
        TaskStopPlay();

    BeginStart(PlayRoad::Url);
    PrepareStream(BusinessType::LocalFile, /*noWindow=*/false, /*key=*/{});
    if (StartPlayCacheFile(task.fileName, task.startPositionMs) != 0)
    {
        const int error = GetSDKLastError();
        ClosePlayer();
        SetSDKLastError(error);
        Notify(QV_MSG_PLAY_EXCEPTION);
    }
}

// Under the lock throughout, so that a host which steers the play when it hears of the file finds it playing.
int CVantrel::StartPlayCacheFile(const std::string& fileName, uint32_t startMs)
{
    WPX_Guard guard(&m_PlayerLock);
    if (OpenPlayer() != 0)
        return -1;

    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    const auto port = m_PlayerPort.Borrow();
    player.SetFileRefCallBack(port);
    if (!player.OpenFile(port, fileName.c_str()))
        return -1;
    m_strFileName = fileName;
    m_bFileEnded = false;
    player.SetFileEndCallback(port, &FileEndCallBack, this);
    SendHostMessage(m_iPlayID, QV_MSG_FILE_OPENED, static_cast<int>(player.GetFileTime(port)), {},
                    /*enable=*/!m_bPlayStopping);

    if (player.Play(port, m_hPlayWnd) != 0)
    {
        LOG_ERROR("GetRendixUnitMgr()->Play failed! Error:%d ", player.Rendix_GetLastError(port));
        return -1;
    }
    BeginPlaying();
    if (startMs != 0)
        MoveTo(port, startMs);
    return 0;
}

int CVantrel::SetDecPos(unsigned positionMs)
{
    const auto port = m_PlayerPort.Borrow();
    if (port == CPlayerPort::kNone)
        return Fail(QV_ERROR_WRONG_ORDER);
    CRendixUnitMgr::GetInstance().SetPlayedTimeEx(port, positionMs);
    return 0;
}

bool CVantrel::IsPlayingFile() const
{
    return m_bPlaying && m_iBusinessType == BusinessType::LocalFile;
}

void CVantrel::FileEndCallBack(int, void* session)
{
    if (session)
        Guarded([&] { static_cast<CVantrel*>(session)->OnPlayFileEnd(); });
}

// One step for a host that asks for its next play when it hears of the end.
void CVantrel::OnPlayFileEnd()
{
    if (m_iBusinessType != BusinessType::LocalFile)
        return;
    WPX_Guard guard(&m_RequestLock);
    m_bFileEnded = true;
    SendHostMessage(m_iPlayID, QV_MSG_FILE_ENDED);
    TaskQueue().AddTask(TaskType::EndFile);
}

// A request that was queued before this task may have put another play in the file's place.
void CVantrel::TaskEndFile()
{
    if (IsPlayingFile() && m_bFileEnded && !m_bPlayStopping)
        TaskStopPlay();
}
