// Getting a lost stream back: the reconnect thread asks for the same play again, a few times.
#include "play/Vantrel.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/MaskedUrl.h"

namespace {
constexpr int kMaxTries = 4;

// Null while another try is worth making.
const char* ReasonToGiveUp(int tryNumber, int silencesWithoutPicture)
{
    if (tryNumber > kMaxTries)
        return "已超过最大重连次数,不再继续重连.";
    return silencesWithoutPicture > kMaxTries ? "已超过最大尝试解码次数,不再继续重连." : nullptr;
}
} // namespace

void CVantrel::StartReconnect()
{
    if (m_bPlayStopping || m_Reconnect.StreamLost())
        return;
    LOG_ERROR("Create reconnect thread failed! System error:%d\n", WPX_GetSystemLastError());
    Notify(QV_MSG_PLAY_RECONNECT_FAILED);
}

void CVantrel::DoReconnect()
{
    CloseStream();
    m_bPlaying = false;

    for (int tryNumber = 1;; ++tryNumber)
    {
        LOG_INFO("Start DoReconnect: PlayID:%d, SessionId:%s", m_iPlayID, SessionId().c_str());
        if (!RequestRestart(tryNumber))
            return;
        LOG_INFO("End DoReconnect: PlayID:%d, SessionId:%s", m_iPlayID, SessionId().c_str());
        if (m_Reconnect.AwaitOutcome())
            return;
    }
}

// Under the request lock, so that no start is queued behind a stop. False when there is to be no such try.
bool CVantrel::RequestRestart(int tryNumber)
{
    WPX_Guard guard(&m_RequestLock);
    if (m_bPlayStopping || m_Reconnect.IsStopped())
    {
        LOG_INFO("m_bPlayStopping == true ,已停止预览，不再重连");
        m_Reconnect.GiveUp();
        return false;
    }
    if (const char* reason = ReasonToGiveUp(tryNumber, m_StreamTrans.GetSilenceCount()))
    {
        LOG_ERROR("%s Max reconnect:%d", reason, kMaxTries);
        m_Reconnect.GiveUp(); // before the host hears of it, and plays again
        Notify(QV_MSG_PLAY_EXCEPTION);
        return false;
    }

    LOG_INFO("%s: try time: %d", "开始重连", tryNumber);
    m_Reconnect.BeginTry();
    Notify(QV_MSG_PLAY_RECONNECTING);
    if (m_iPlayRoad == PlayRoad::V17)
        RestartV17Play();
    else
        RestartUrlPlay();
    return true;
}

void CVantrel::RestartV17Play()
{
    const auto preview = PreviewParam();
    if (!preview)
    {
        SetSDKLastError(QV_ERROR_BAD_ARGUMENT);
        Notify(QV_MSG_PLAY_RECONNECT_FAILED);
        LOG_ERROR("StartPlay_V17 Reconnect failed");
        return;
    }

    auto task = std::make_unique<PreviewParamV17>(*preview);
    task->window = m_hPlayWnd;
    if (m_StreamTrans.ShouldFallBackToRelay())
        task->streamType = QV_ROUTE_RELAY_ONLY;
    LOG_INFO("StartPlay_V17 Reconnect succeed. streamType:%d(%s)", task->streamType,
             "0-auto 1-直连 2-p2p 3-vtdu");
    QueueStart(std::move(task));
}

void CVantrel::RestartUrlPlay()
{
    const UrlPlayTask play = CurrentUrlPlay();
    const std::string url = MaskedUrl(play.url);
    const auto kind = m_StreamTrans.ShouldFallBackToRelay() ? UrlStreamKind::Relay : UrlStreamKind::Automatic;
    LOG_INFO("Start reconnect, url:%s\n", url.c_str());
    if (StartPlay(play.url.c_str(), play.authentication.c_str(), static_cast<int>(play.linkMode), m_hPlayWnd,
                  nullptr, nullptr, play.serverInfo.c_str(), kind) != 0)
    {
        Notify(QV_MSG_PLAY_RECONNECT_FAILED);
        LOG_ERROR("StartPlay Reconnect failed, url:%s\n", url.c_str());
        return;
    }
    LOG_INFO("StartPlay Reconnect succeed, url:%s streamType:%d(0-psia 2-vtdu 3-p2p).", url.c_str(),
             static_cast<int>(kind));
}
