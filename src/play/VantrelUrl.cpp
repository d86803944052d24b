// The requests and the tasks that play a device of the older generation by its URL.
#include "play/Vantrel.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"
#include "play/DevPassword.h"
#include "play/PlayUrl.h"
#include "play/PsiaDevice.h"
#include "services/StunInfoMgr.h"

namespace {
constexpr char kQueued[] = "Task successfully added to the queue";

// What a live report says has led to the start.
constexpr uint32_t kStartByHost = 1;
constexpr uint32_t kStartByReconnect = 4;
} // namespace

int CVantrel::StartPlay(const char* url, const char* authentication, int linkMode, void* window,
                        const char* startTime, const char* stopTime, const char* serverInfo,
                        UrlStreamKind forcedKind)
{
    if (!url || !authentication)
        return Fail(QV_ERROR_BAD_ARGUMENT);

    WPX_Guard guard(&m_RequestLock);
    Notify(QV_MSG_PLAY_PROGRESS, kQueued);
    QueueUrlStart({.window = window,
                   .url = url,
                   .authentication = authentication,
                   .linkMode = static_cast<uint32_t>(linkMode),
                   .startTime = TextOrEmpty(startTime),
                   .stopTime = TextOrEmpty(stopTime),
                   .serverInfo = TextOrEmpty(serverInfo),
                   .forcedKind = forcedKind});
    return 0;
}

// The stop and the start are one task, so that the host hears of the stop before the start is queued, and a
// stop that it asks for while the old play ends is not followed by the new one.
int CVantrel::ReStartPlay()
{
    LOG_INFO("Start ReStartPlay: PlayID:%d, SessionId:%s", m_iPlayID, SessionId().c_str());
    WPX_Guard guard(&m_RequestLock);
    const UrlPlayTask last = CurrentUrlPlay();
    InterruptPlay();
    TaskQueue().AddTask(std::make_unique<UrlPlayTask>(UrlPlayTask{.window = m_hPlayWnd,
                                                                  .url = last.url,
                                                                  .authentication = last.authentication,
                                                                  .linkMode = last.linkMode}),
                        TaskType::RestartPlay);
    return 0;
}

void CVantrel::TaskRestartPlay(const UrlPlayTask& task)
{
    TaskStopPlay();
    QueueUrlStartAfterStop(task);
}

UrlPlayTask CVantrel::CurrentUrlPlay() const
{
    WPX_Guard guard(&m_StateLock);
    return m_UrlPlay;
}

void CVantrel::QueueUrlStart(const UrlPlayTask& task)
{
    m_hPlayWnd = task.window;
    TaskQueue().AddTask(std::make_unique<UrlPlayTask>(task), TaskType::StartPlay);
}

void CVantrel::QueueUrlStartAfterStop(const UrlPlayTask& task)
{
    WPX_Guard guard(&m_RequestLock);
    if (m_bPlayStopping || !TaskQueue().IsEmpty())
        return;
    Notify(QV_MSG_PLAY_PROGRESS, kQueued);
    QueueUrlStart(task);
}

void CVantrel::TaskStartPlay(const UrlPlayTask& task)
{
    BeginStart(PlayRoad::Url);
    PrepareStream(task.startTime.empty() ? BusinessType::Preview : BusinessType::Playback, /*noWindow=*/false,
                  /*key=*/{});
    SetSDKLastError(QV_ERROR_NONE); // the messages of this start carry nothing of the last one
    Notify(QV_MSG_PLAY_PROGRESS, "Task execution started");
    Notify(QV_MSG_PLAY_PROGRESS, "7_3");

    UrlPlayTask play = task;
    const std::optional<std::string> password = SettlePassword(play);
    if (!password)
    {
        SetSDKLastError(QV_ERROR_PASSWORD_REFUSED);
        return Notify(QV_MSG_PLAY_EXCEPTION);
    }

    XmlServerInfo server;
    if (play.serverInfo.empty())
    {
        Notify(QV_MSG_PLAY_PROGRESS, "7_6_1");
        m_iBusinessType = GetBusinessTypeFromUrl(play.url.c_str());
        BeginUrlReport(play, server, UrlStreamKind::Direct, DirectKind::Upnp);
        return FinishUrlStart(GetPSIAStreamRequest(play), play.url, *password);
    }

    if (!ReadUrlPlay(play, server))
        return;
    UrlStreamKind kind = ChooseUrlRoute(play, server);
    if (!AdmitUrlPlay(play, server, kind))
        return;
    FinishUrlStart(TryUrlRoutes(play, server, kind), play.url, *password);
}

std::optional<std::string> CVantrel::SettlePassword(UrlPlayTask& play)
{
    std::optional<std::string> password = ProDevPwd(play.url, play.authentication);
    if (password)
        play.authentication = MakeDevAuth(*password);

    WPX_Guard guard(&m_StateLock);
    m_UrlPlay = play;
    m_strStopTime = play.stopTime;
    return password;
}

bool CVantrel::ReadUrlPlay(const UrlPlayTask& play, XmlServerInfo& server)
{
    BusinessType type = BusinessType::Preview;
    if (ParseXmlServerLists(play.serverInfo.c_str(), server.servers) != 0 ||
        ParseURLString(play.url, server, type) != 0)
    {
        ReportUrlFault(GetSDKLastError());
        return false;
    }
    m_iBusinessType = type;
    return true;
}

// A forced direct route still depends on where the device is found: it only rules the NAT out.
UrlStreamKind CVantrel::ChooseUrlRoute(const UrlPlayTask& play, XmlServerInfo& server)
{
    Notify(QV_MSG_PLAY_PROGRESS, "7_4");
    if (play.forcedKind == UrlStreamKind::Direct)
        server.deviceNatType = 0;
    else if (play.forcedKind != UrlStreamKind::Automatic)
        return play.forcedKind;

    server.inLan = CheckDevInLan(server, play.authentication) == 0;
    if (server.inLan)
    {
        Notify(QV_MSG_DEVICE_IN_LAN);
        server.rtspAddress = server.lanAddress;
        return UrlStreamKind::Direct;
    }

    Notify(QV_MSG_PLAY_PROGRESS, "7_5");
    UrlStreamKind kind = UrlStreamKind::Relay;
    bool detecting = false;
    CStunInfoMgr::GetInstance().NatprobeGetNATType(server, kind, m_iBusinessType == BusinessType::Playback,
                                                   detecting);
    return kind;
}

bool CVantrel::AdmitUrlPlay(const UrlPlayTask& play, const XmlServerInfo& server, UrlStreamKind& kind)
{
    if (m_bPlayStopping)
        return false;
    if (m_iBusinessType == BusinessType::Audio)
    {
        ReportUrlFault(QV_ERROR_UNSUPPORTED);
        return false;
    }
    if (m_iBusinessType == BusinessType::Playback && kind == UrlStreamKind::P2P)
        kind = UrlStreamKind::Relay;

    Notify(QV_MSG_PLAY_PROGRESS, "7_5");
    BeginUrlReport(play, server, kind, DirectKind::Lan);
    if (kind == UrlStreamKind::P2P || kind == UrlStreamKind::Relay)
    {
        if (!CheckDevPwd(play.authentication))
        {
            m_StatisticsMgr.SetComment(GetSDKLastErrorMsg());
            SendUrlReport(ReportResult::Failure);
            ReportStartFailure();
            return false;
        }
        Notify(QV_MSG_DEVICE_IN_LAN);
    }
    return !m_bPlayStopping;
}

void CVantrel::FinishUrlStart(bool running, const std::string& url, const std::string& password)
{
    if (running)
    {
        SaveDevPwd(url, password);
        SetSDKLastError(QV_ERROR_NONE);
    }
    else
        ReportStartFailure();
    SendUrlReport(running ? ReportResult::Success : ReportResult::Failure);
}

// A fault of the request itself, which has no report.
void CVantrel::ReportUrlFault(int error)
{
    SetSDKLastError(error);
    Notify(m_Reconnect.IsActive() ? QV_MSG_PLAY_RECONNECT_FAILED : QV_MSG_PLAY_EXCEPTION);
}

void CVantrel::BeginUrlReport(const UrlPlayTask& play, const XmlServerInfo& server, UrlStreamKind kind,
                              DirectKind directKind)
{
    CStatisticsMgr& report = m_StatisticsMgr;
    report.Init(m_iBusinessType == BusinessType::Preview ? ReportKind::Live : ReportKind::PlayBack);
    report.SetStreamMethod(static_cast<StreamMethod>(kind), /*v17=*/false, directKind);
    report.SetRealPlayAttempt(static_cast<uint32_t>(server.streamType) + 1);
    report.SetRealPlayStartType(m_Reconnect.IsActive() ? kStartByReconnect : kStartByHost);
    report.SetRealPlayDevNatType(server.deviceNatType);
    report.SetRealPlayClientNatType(CStunInfoMgr::GetInstance().DetectedNatType());
    report.SetPlayBackStartType(0);
    report.SetPlayBackRange(ConvertTimeFormat(play.startTime.c_str()),
                            ConvertTimeFormat(play.stopTime.c_str()));
}

void CVantrel::SendUrlReport(ReportResult result)
{
    CStatisticsBase& report = *m_StatisticsMgr.Report();
    report.SetRet(result);
    report.SetErr(GetSDKLastError());
    Notify(m_iBusinessType == BusinessType::Preview ? QV_MSG_PREVIEW_REPORT : QV_MSG_PLAYBACK_REPORT,
           report.GetStatJson());
}

void CVantrel::TaskContinuePlayBack()
{
    UrlPlayTask play = CurrentUrlPlay();
    play.forcedKind = static_cast<UrlStreamKind>(m_StreamTrans.GetViaStreamer());
    TaskStopPlay();
    m_bContinueQueued = false;

    WPX_Guard searchGuard(&m_SearchLock);
    if (!m_pRecSearch)
        return;
    SearchFileRecord next;
    const int found = m_pRecSearch->GetNextFileInfo(next);
    searchGuard.Release();
    if (found == -1)
        return EndUrlPlayback();

    play.window = m_hPlayWnd;
    play.startTime = found == 0 ? FormatTimeText(next.start) : std::string();
    QueueUrlStartAfterStop(play);
}

// A playback by file has no recording to go on with.
void CVantrel::EndUrlPlayback()
{
    SetSDKLastError(QV_ERROR_NO_RECORDING);
    if (m_bPlayStopping)
        return;
    TaskStopPlay();
    SetSDKLastError(QV_ERROR_NO_RECORDING);
    Notify(QV_MSG_PLAYBACK_ENDED);
}
