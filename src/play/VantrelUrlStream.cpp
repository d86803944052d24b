// Asking an older device for its stream, on each route.
#include "play/Vantrel.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "play/PlayUrl.h"
#include "play/PsiaDevice.h"

namespace {
// The stream type of a playback.
constexpr int kPlaybackByFile = 0;
constexpr int kPlaybackByTime = 1;

// What a live report says has led to the start.
constexpr uint32_t kStartAfterP2P = 2;
} // namespace

bool CVantrel::TryUrlRoutes(const UrlPlayTask& play, XmlServerInfo& server, UrlStreamKind kind)
{
    if (kind == UrlStreamKind::Direct)
    {
        Notify(QV_MSG_PLAY_PROGRESS, "7_6_1");
        return TryUrlRoute(play, server, kind);
    }

    if (kind == UrlStreamKind::P2P)
    {
        Notify(QV_MSG_PLAY_PROGRESS, "7_6_2");
        if (TryUrlRoute(play, server, kind))
            return true;
        Notify(QV_MSG_PLAY_PROGRESS, "7_8");
        SendUrlReport(ReportResult::Failure);
        m_StatisticsMgr.SetRealPlayStartType(kStartAfterP2P);
    }
    else if (kind != UrlStreamKind::Relay)
    {
        SetSDKLastError(QV_ERROR_BAD_ARGUMENT); // the host has forced a route that does not exist
        return false;
    }

    Notify(QV_MSG_PLAY_PROGRESS, "7_6_3");
    return TryUrlRoute(play, server, UrlStreamKind::Relay);
}

bool CVantrel::TryUrlRoute(const UrlPlayTask& play, XmlServerInfo& server, UrlStreamKind kind)
{
    const std::optional<std::string> url = GetURL(play, server, kind);
    return url && RequestUrlStream(play, *url, kind);
}

std::optional<std::string> CVantrel::GetURL(const UrlPlayTask& play, XmlServerInfo& server,
                                            UrlStreamKind kind)
{
    PlaybackTarget target{play.startTime, play.stopTime};
    if (m_iBusinessType == BusinessType::Playback)
    {
        const std::optional<RecordFilePosition> file = FindPlaybackFile(play, server.streamType);
        if (!file)
            return std::nullopt;
        target.file = *file;
    }

    if (kind == UrlStreamKind::Direct && !server.inLan)
    {
        Notify(QV_MSG_PLAY_PROGRESS, "7_9");
        const int port = GetPsiaRtspPort(server, play.authentication);
        if (port < 0)
            return std::nullopt;
        server.rtspAddress = server.publicAddress;
        server.rtspPort = port;
    }

    std::string url = BuildStreamUrl(server, kind, m_iBusinessType, target);
    if (!url.empty())
        return url;
    SetSDKLastError(QV_ERROR_NO_RELAY_ADDRESS);
    return std::nullopt;
}

std::optional<RecordFilePosition> CVantrel::FindPlaybackFile(const UrlPlayTask& play, int streamType)
{
    if (play.startTime.empty() || play.stopTime.empty())
    {
        SetSDKLastError(QV_ERROR_BAD_ARGUMENT);
        return std::nullopt;
    }
    m_iPlaybackByTime = streamType == kPlaybackByTime;
    if (streamType == kPlaybackByTime)
        return RecordFilePosition{.name = "qor_playbackbytime",
                                  .begin = ConvertTimeFormat(play.startTime.c_str()),
                                  .end = ConvertTimeFormat(play.stopTime.c_str())};
    RecordFilePosition file;
    if (streamType != kPlaybackByFile)
        return file;

    WPX_Guard guard(&m_SearchLock);
    if (!m_pRecSearch)
    {
        SetSDKLastError(QV_ERROR_NO_RESOURCE);
        return std::nullopt;
    }
    if (m_pRecSearch->GetFileInfo(play.startTime.c_str(), file) != -1)
        return file;
    guard.Release();
    EndUrlPlayback();
    return std::nullopt;
}

bool CVantrel::GetPSIAStreamRequest(const UrlPlayTask& play)
{
    if (play.url.empty())
    {
        SetSDKLastError(QV_ERROR_BAD_URL);
        return false;
    }
    if (RequestUrlStream(play, play.url, UrlStreamKind::Direct))
        return true;
    return GetSDKLastError() == QV_ERROR_PORT_UNREACHABLE && ReGetPsiaStreamRequest(play);
}

bool CVantrel::ReGetPsiaStreamRequest(const UrlPlayTask& play)
{
    const std::optional<std::string> url = MappedPsiaUrl(play.url, m_iBusinessType, play.authentication);
    if (!url)
        return false;
    const bool running = RequestUrlStream(play, *url, UrlStreamKind::Direct);
    LOG_INFO("ReGetPsiaStreamRequest %s", running ? "OK" : "ERROR");
    return running;
}

bool CVantrel::RequestUrlStream(const UrlPlayTask& play, const std::string& url, UrlStreamKind kind)
{
    SetSDKLastError(QV_ERROR_UNSUPPORTED); // a route without a transport fails, and sets no code itself
    return GetStreamRequest({url, play.authentication, play.startTime, play.stopTime},
                            static_cast<StreamMethod>(kind));
}
