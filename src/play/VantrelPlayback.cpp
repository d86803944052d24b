// Pausing, stepping and moving a play, on the host's thread.
#include "play/Vantrel.h"

#include "core/Guid.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "units/RendixUnitMgr.h"

namespace {
// On the others, setting the speed again is what makes the stream go on.
bool CanResume(StreamMethod method)
{
    return method == StreamMethod::Relay || method == StreamMethod::Proxy || method == StreamMethod::Direct ||
           method == StreamMethod::P2P || method == StreamMethod::PreP2P || method == StreamMethod::Cloud;
}

int RefuseStreamControl()
{
    LOG_ERROR("Not Playback mode ,Not stream control");
    return -1;
}
} // namespace

int CVantrel::Pause()
{
    WPX_Guard guard(&m_PlayerLock);
    const BusinessType type = m_iBusinessType;
    if (m_bNoWindow)
    {
        if (type != BusinessType::Playback)
            return RefuseStreamControl();
        if (m_StreamTrans.Pause() != 0)
            return GetSDKLastError() != QV_ERROR_NONE ? GetSDKLastError() : -1;
    }
    else if (!m_bPlaying)
        return Fail(QV_ERROR_WRONG_ORDER);
    else if (type == BusinessType::Playback && m_StreamTrans.Pause() != 0)
        return -1;
    else if (type == BusinessType::Playback || type == BusinessType::Preview || IsFile(type))
        CRendixUnitMgr::GetInstance().Pause(m_PlayerPort.Borrow(), true);
    else
        ClosePlayer();

    SetPlayState(PlayState::Paused);
    return 0;
}

int CVantrel::Resume()
{
    WPX_Guard guard(&m_PlayerLock);
    if (!m_bNoWindow && !m_bPlaying)
        return Fail(QV_ERROR_WRONG_ORDER);
    if ((m_bNoWindow ? ResumeStream() : ResumePlayer()) != 0)
        return -1;
    SetPlayState(PlayState::Playing);
    return 0;
}

int CVantrel::ResumeStream()
{
    if (m_iBusinessType != BusinessType::Playback)
        return RefuseStreamControl();
    if (m_StreamTrans.Resume() == 0)
        return 0;
    Notify(QV_MSG_RESUME_FAILED);
    return -1;
}

int CVantrel::ResumePlayer()
{
    const BusinessType type = m_iBusinessType;
    if (type != BusinessType::Playback && !IsFile(type))
        return OpenPlayer(); // what it holds is old by now: a live picture goes on with the present

    const bool stepping = m_iPlayState == PlayState::SingleFrame;
    if (type == BusinessType::Playback && ResumeStreamOfPlayer(stepping) != 0)
        return -1;

    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    const auto port = m_PlayerPort.Borrow();
    if (!stepping)
    {
        player.Pause(port, false);
        return 0;
    }
    if (player.Play(port, m_hPlayWnd) != 0)
        LOG_ERROR("GetRendixUnitMgr()->Play failed! Error:%d ", player.Rendix_GetLastError(port));
    m_iPreSpeed = kNormalSpeed;
    return 0;
}

// A speed that the device refuses leaves its stream running all the same, at the speed that it keeps, so the
// picture goes on with it.
int CVantrel::ResumeStreamOfPlayer(bool stepping)
{
    if (!stepping && !m_bStreamSlowed && CanResume(m_StreamTrans.GetViaStreamer()))
        return m_StreamTrans.Resume();
    if (SetStreamSpeed(stepping ? kNormalSpeed : GetScale()) == 0)
        return 0;
    if (!m_StreamTrans.IsGetStreaming())
        return -1;
    LOG_INFO("The device keeps its speed, at which the play resumes");
    return 0;
}

int CVantrel::CheckRecordedPlay() const
{
    if (!m_bPlaying)
        return Fail(QV_ERROR_WRONG_ORDER);
    const BusinessType type = m_iBusinessType;
    return type == BusinessType::Playback || type == BusinessType::LocalFile ? 0 : Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::Frame()
{
    if (CheckRecordedPlay() != 0)
        return -1;
    if (m_iPlayState == PlayState::Paused)
        m_bRecvData = true; // the flow control is to fetch the pictures to step through
    SetPlayState(PlayState::SingleFrame);

    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    const auto port = m_PlayerPort.Borrow();
    if (player.OneByOne(port) != 0)
        LOG_ERROR("GetRendixUnitMgr()->OneByOne failed! Error:%d", player.Rendix_GetLastError(port));
    return 0;
}

int CVantrel::Seek(const char* startTime, const char* stopTime)
{
    WPX_Guard guard(&m_PlayerLock);
    if (!m_bPlaying)
        return Fail(QV_ERROR_WRONG_ORDER);
    if (m_StreamTrans.GetRecvEndMarkStatus())
        return 0;

    // A seek with an id is answered, which tells the old position's packets from the new one's.
    std::string seekId;
    const auto preview = PreviewParam();
    if (preview && preview->device.SupportSeek2Playback == 1 &&
        m_StreamTrans.GetViaStreamer() != StreamMethod::Cloud)
    {
        seekId = CreateGUID();
        m_SeekWatchdog.Expect();
    }

    DropUnplayedData();
    const int result = m_StreamTrans.Seek(startTime, stopTime, seekId.c_str());
    if (result != 0)
        m_SeekWatchdog.Clear();
    return result;
}

int CVantrel::ChangeRange(const char* startTime, const char* stopTime)
{
    WPX_Guard guard(&m_PlayerLock);
    if (!m_bPlaying)
        return Fail(QV_ERROR_WRONG_ORDER);
    DropUnplayedData();

    if (m_iPlayRoad == PlayRoad::Url && m_StreamTrans.GetViaStreamer() == StreamMethod::Relay)
    {
        WPX_Guard request(&m_RequestLock);
        const UrlPlayTask play = CurrentUrlPlay();
        StopPlay();
        StartPlay(play.url.c_str(), play.authentication.c_str(), static_cast<int>(play.linkMode), m_hPlayWnd,
                  startTime, stopTime, play.serverInfo.c_str(), UrlStreamKind::Automatic);
        return 0;
    }
    if (m_StreamTrans.ChangeRange(startTime, stopTime) == 0)
        return 0;
    LOG_ERROR("ChangeRange ERROR ");
    return -1;
}

// The backlog first, or it would run into the emptied player.
void CVantrel::DropUnplayedData()
{
    m_PlayerFeed.ClearBacklog();
    const int result = CRendixUnitMgr::GetInstance().ResetSourceBuffer(m_PlayerPort.Borrow());
    LOG_INFO("ResetSourceBuffer iRet:%d", result);
}

int CVantrel::RefreshPlay()
{
    if (!m_bPlaying)
        return Fail(QV_ERROR_WRONG_ORDER);
    if (CRendixUnitMgr::GetInstance().RefreshPlay(m_PlayerPort.Borrow()) == 0)
        return 0;
    LOG_ERROR("RefreshPlay ERROR ");
    return -1;
}

void CVantrel::StopPlaybackControl()
{
    m_hPlayBackCtrlThread.Stop();
    WPX_Guard guard(&m_PlayerLock);
    m_SeekWatchdog.Stop();
    m_bStreamSlowed = m_bSuspendedOnce = false;
}
