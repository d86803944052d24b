// No stream comes from an older device, so the log is where a play shows what it has asked for.
#include "host/Host.h"
#include "support/LogCapture.h"
#include "support/OlderDevice.h"
#include "support/Waiting.h"

#include <corva.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>

namespace {
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Texts = std::vector<std::string>;

constexpr char kServerInfo[] = R"(<ServerInfo>
    <Server type="VTDU" ip="192.0.2.10" port="8554"/><Server type="VTDU" ip="192.0.2.11" port="1"/>
    <Server type="STUN" ip="192.0.2.30" port="6002"/><Server type="STUN" ip="192.0.2.31" port="6002"/>
</ServerInfo>)";
constexpr char kStart[] = "20240105T100000Z";
constexpr char kStop[] = "20240105T100100Z";

// A play of channel 2 of the device 4711. Its NAT type leads to the relay, whatever is known of the client's.
struct Play
{
    std::string scheme = "Kestra";
    std::string serial = "4711";
    int natType = 9;
    int streamType = 1;
    std::string query = "?8000&owner&4711";
    std::string auth = Credentials("owner", kFactoryPassword);
    const char* start = nullptr;
    const char* serverInfo = kServerInfo;
    unsigned route = QV_URL_ROUTE_AUTO;
    std::string url; // in place of the one made of the above
};

class OlderDeviceHost : public Host
{
public:
    OlderDeviceHost()
    {
        device.Answer("deviceInfo", "<DeviceInfo><serialNumber>QV-7200-0815RR</serialNumber></DeviceInfo>");
        device.Answer(
            "/PSIA/Streaming/channels/202 ",
            "<StreamingChannel><Transport><rtspPortNo>10554</rtspPortNo></Transport></StreamingChannel>");
    }
    ~OlderDeviceHost() { Finish(); }

    // The device's public address is "localhost", and its LAN address 127.0.0.1.
    void Start(const ::Play& play)
    {
        const std::string port = std::to_string(device.Port());
        const std::string url = play.scheme + "://localhost:" + port + ":127.0.0.1:lan:" + port + ":" +
                                std::to_string(play.natType) + ":" + play.serial +
                                ":2:" + std::to_string(play.streamType) + ":77:192.0.2.50:6800" + play.query;
        EXPECT_EQ(QV_Play(Session(), (play.url.empty() ? url : play.url).c_str(), play.auth.c_str(), 0,
                          nullptr, play.start, kStop, play.serverInfo, play.route),
                  0);
    }

    // The error in which the play ends.
    int Run(const ::Play& play)
    {
        Start(play);
        return Await(QV_MSG_PLAY_EXCEPTION, Session()).error;
    }

    // Those that were asked for since the last call.
    Texts StreamUrls()
    {
        constexpr std::string_view kMark = "szURL:";
        const std::string text = log.Text();
        Texts urls;
        for (size_t at; (at = text.find(kMark, m_read)) != text.npos;)
        {
            m_read = at + kMark.size();
            urls.push_back(text.substr(m_read, text.find_first_of("\r\n", at) - m_read));
        }
        return urls;
    }

    // Finishes the library, and lists what the session was told: progress by its text, the rest by type. The
    // stops are left out unless asked for; the library's finish adds one of its own.
    Texts Story(bool withStops = false)
    {
        const int session = Session();
        Finish();
        const std::vector<Message> progress = Received(QV_MSG_PLAY_PROGRESS, session);
        Texts story;
        size_t step = 0;
        for (const int type : Types(session))
        {
            if (type == QV_MSG_PLAY_PROGRESS)
                story.push_back(progress[step++].text);
            else if (type != QV_MSG_NAT_REPORT && (withStops || type != QV_MSG_PLAY_STOPPED) &&
                     type != QV_MSG_DOWNLOAD_STOPPED)
                story.push_back(std::to_string(type));
        }
        return story;
    }

    OlderDevice device;
    const LogCapture log;

private:
    size_t m_read = 0;
};

struct UrlPlay : testing::Test
{
    cameras::TestServers servers;
    OlderDeviceHost host;
};

std::string LocalSeconds(int minute)
{
    std::tm time{.tm_min = minute, .tm_hour = 10, .tm_mday = 5, .tm_mon = 0, .tm_year = 124, .tm_isdst = -1};
    return std::to_string(mktime(&time));
}

TEST_F(UrlPlay, EachPlayUrlGivesItsStreamUrlsOrItsError)
{
    constexpr int kDirect = QV_ERROR_UNSUPPORTED;
    constexpr int kRelay = QV_ERROR_BAD_ARGUMENT;
    const std::string relay = "rtsp://192.0.2.10:8554/";
    const std::string live = relay + "Kestra://4711:2:1:77:192.0.2.50:6800";
    const std::string playback = relay + "Efile://192.0.2.50:6800:4711:2:";
    const std::string byTime = playback + "qor_playbackbytime:0:0:" + LocalSeconds(0) + ":" + LocalSeconds(1);
    const std::string ownPassword = Credentials("owner", "secret");
    const struct
    {
        Play play;
        int error;
        Texts urls;
    } cases[] = {
        {{.serial = "0815"}, kDirect, {"rtsp://127.0.0.1:8000/PSIA/streaming/channels/202"}},
        {{.serial = "0815", .streamType = 0, .query = ""},
         kDirect,
         {"rtsp://127.0.0.1:554/PSIA/streaming/channels/201"}},
        {{.serial = "0815", .query = "?0&a&b", .auth = ownPassword, .route = QV_URL_ROUTE_DIRECT},
         kDirect,
         {"rtsp://127.0.0.1:554/PSIA/streaming/channels/202"}},
        {{.scheme = "Efile", .serial = "0815", .start = kStart},
         kDirect,
         {"rtsp://127.0.0.1:8000/PSIA/streaming/tracks/201?starttime=20240105T100000Z&endtime=20240105T100100Z"}},
        {{.serial = "815"}, kRelay, {relay + "Kestra://815:2:1:77:192.0.2.50:6800"}},
        {{.serial = "0815", .route = QV_URL_ROUTE_RELAY},
         kRelay,
         {relay + "Kestra://0815:2:1:77:192.0.2.50:6800"}},
        {{.route = QV_URL_ROUTE_P2P}, kRelay, {"trvs://192.0.2.50:6800:admin:***/Kestra://4711:2:1", live}},
        {{.auth = "ODA3MTY="}, kRelay, {live}}, // the password alone
        {{.scheme = "Efile", .start = kStart, .route = QV_URL_ROUTE_P2P}, kRelay, {byTime}},
        {{.scheme = "Efile", .streamType = 2, .start = kStart}, kRelay, {playback + ":0:0:0:0"}},
        {{.serverInfo = "", .url = "rtsp://u:secret@10.0.0.5:554/PSIA/streaming/channels/101"},
         kDirect,
         {"rtsp://***@10.0.0.5:554/PSIA/streaming/channels/101"}},

        {{.auth = ownPassword}, QV_ERROR_PASSWORD_REFUSED},
        {{.serial = "0815", .auth = "no Base64!"}, QV_ERROR_PASSWORD_REFUSED},
        {{.serverInfo = "<ServerInfo>"}, QV_ERROR_XML_PARSE},
        {{.serverInfo = "<Other/>"}, QV_ERROR_XML_CONTENT},
        {{.serverInfo = "<ServerInfo/>"}, QV_ERROR_NO_RELAY_ADDRESS},
        {{.scheme = "kestra"}, QV_ERROR_BAD_URL},
        {{.serial = std::string(128, '1')}, QV_ERROR_BAD_URL},
        {{.url = "Kestra://a:1:b:c:1:0:4711:2:1:77:192.0.2.50?554:1"}, QV_ERROR_BAD_URL},
        {{.url = "Kestra://a:1:b:c:1:0:4711:99999999999:1:77:192.0.2.50:6800"}, QV_ERROR_BAD_URL},
        {{.url = "Kestra://" + std::string(32, 'a') + ":1:b:c:1:0:4711:2:1:77:192.0.2.50:6800"},
         QV_ERROR_BAD_URL},
        {{.scheme = "Eaudio"}, QV_ERROR_UNSUPPORTED},
        {{.scheme = "Efile"}, QV_ERROR_BAD_ARGUMENT},
        {{.scheme = "Efile", .streamType = 0, .start = kStart}, QV_ERROR_NO_RESOURCE},
        {{.route = 7}, QV_ERROR_BAD_ARGUMENT},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(&each - cases);
        EXPECT_EQ(host.Run(each.play), each.error);
        EXPECT_EQ(host.StreamUrls(), each.urls);
    }
    EXPECT_FALSE(host.log.Contains(":80716"));
    EXPECT_FALSE(host.log.Contains("secret"));
}

constexpr char kQueued[] = "Task successfully added to the queue";
constexpr char kStarted[] = "Task execution started";

TEST_F(UrlPlay, APlayInTheLanIsToldStepByStep)
{
    host.Start({.scheme = "Efile", .serial = "0815", .start = kStart});
    const Json::Value report = host.Await(QV_MSG_PLAYBACK_REPORT).AsJson();
    EXPECT_EQ(report["Type"], 1);
    EXPECT_EQ(report["Ret"], 2);
    EXPECT_EQ(report["Err"], QV_ERROR_UNSUPPORTED);
    EXPECT_THAT(host.Story(), ElementsAre(kQueued, kStarted, "7_3", "7_4", "60", "7_5", "7_6_1", "0", "92"));
}

TEST_F(UrlPlay, P2PIsReportedBeforeTheRelayIsTried)
{
    host.Start({.route = QV_URL_ROUTE_P2P});
    EXPECT_EQ(host.Await(QV_MSG_PREVIEW_REPORT).AsJson()["Type"], 3);
    host.Await(QV_MSG_PREVIEW_REPORT);
    EXPECT_THAT(host.Story(), ElementsAre(kQueued, kStarted, "7_3", "7_4", "7_5", "60", "7_6_2", "7_8", "91",
                                          "7_6_3", "0", "91"));
    EXPECT_THAT(host.device.Requests(), IsEmpty());
}

TEST_F(UrlPlay, ARefusedPasswordIsReportedBeforeTheException)
{
    host.device.Answer("deviceInfo", "", 401);
    host.Run({.auth = Credentials("owner", "secret")});
    EXPECT_EQ(host.Await(QV_MSG_PREVIEW_REPORT).AsJson()["Type"], 4);
    EXPECT_THAT(host.Story(), ElementsAre(kQueued, kStarted, "7_3", "7_4", "7_5", "7_5", "91", "0"));
}

TEST_F(UrlPlay, TheMarkerStandsForTheStoredPasswordAndTheDeviceIsSentTheDefaultUser)
{
    const cameras::TestCamera unique;
    Play play{.serial = "0815",
              .query = "?554&owner&" + unique.Serial(),
              .auth = Credentials("x", kPasswordMarker)};
    EXPECT_EQ(host.Run(play), QV_ERROR_PASSWORD_REFUSED);

    ASSERT_EQ(QV_SetDevPwd_V16(unique.Serial().c_str(), "owner", "se:cret"), 0);
    EXPECT_EQ(host.Run(play), QV_ERROR_UNSUPPORTED);
    EXPECT_THAT(host.device.Requests(), ElementsAre(HasSubstr(Credentials("admin", "se:cret"))));

    play.query = "?owner&" + unique.Serial();
    EXPECT_EQ(host.Run(play), QV_ERROR_PASSWORD_REFUSED);
}

TEST_F(UrlPlay, APlaybackByFileEndsWhenTheSearchHasNoRecordingAndTheNextPlaybackIsByTimeAgain)
{
    ASSERT_EQ(QV_StartSearch(host.Session(), "fileSearch://nothing", "text"), host.Session());
    EXPECT_EQ(host.Run({.scheme = "Efile", .streamType = 0, .start = kStart}), QV_ERROR_NO_RECORDING);
    host.Await(QV_MSG_PLAY_STOPPED);
    EXPECT_EQ(host.Await(QV_MSG_PLAYBACK_ENDED).error, QV_ERROR_NO_RECORDING);
    EXPECT_THAT(host.StreamUrls(), IsEmpty());

    cameras::TestCamera camera({.routes = {Route::Direct}, .recordings = {{kStart, kStop}}});
    host.PlayAndAwait(camera, {.window = kOffScreenWindow,
                               .type = QV_PLAY_PLAYBACK,
                               .range = {kStart, kStop},
                               .route = QV_ROUTE_DIRECT});
    camera.Silence(Route::Direct);
    EXPECT_TRUE(Eventually([&] {
        camera.Inject(Route::Direct, CORVA_DATA_END);
        return !host.Received(QV_MSG_PLAYBACK_ENDED_EARLY).empty();
    }));
}

TEST_F(UrlPlay, ARestartStopsAndOnlyThenAsksForTheSameUrlAgain)
{
    const std::string url = "rtsp://10.0.0.5:554/PSIA/streaming/channels/101?80&owner&4711";
    host.Start({.serverInfo = nullptr, .url = url});
    EXPECT_EQ(host.Await(QV_MSG_PREVIEW_REPORT).AsJson()["Type"], 2);
    EXPECT_EQ(QV_ReStartPlay(host.Session()), 0);
    host.Await(QV_MSG_PREVIEW_REPORT);
    EXPECT_THAT(host.StreamUrls(), ElementsAre(url, url));
    EXPECT_THAT(host.Story(/*withStops=*/true),
                ElementsAre(kQueued, kStarted, "7_3", "7_6_1", "0", "91", "4", kQueued, kStarted, "7_3",
                            "7_6_1", "0", "91", "4"));
}

TEST_F(UrlPlay, AStopWhileARestartEndsTheOldPlayLeavesTheSessionStopped)
{
    const cameras::TestCamera camera;
    const int session = host.Session();
    host.PlayAndAwait(camera);
    // An older device sends no stream; this camera's gives the restart's stop a callback to wait for, which
    // stops the session meanwhile.
    const auto held = std::make_shared<std::atomic<bool>>(false); // the callback may outlive the test
    host.Stream().OnPacket([this, held, session](const Packet&) {
        if (held->exchange(true))
            return;
        EXPECT_TRUE(Eventually([&] { return host.log.Contains("Start TaskStopPlay:"); }));
        QV_Stop(session);
    });
    ASSERT_TRUE(Eventually([&] { return held->load(); }));
    EXPECT_EQ(QV_ReStartPlay(session), 0);
    host.Await(QV_MSG_PLAY_STOPPED);
    host.Await(QV_MSG_PLAY_STOPPED);

    Texts story = host.Story(/*withStops=*/true);
    story.erase(story.begin(), std::ranges::find(story, "4"));
    EXPECT_THAT(story, ElementsAre("4", "4", "4"));
}

// Neither an idle session nor the play of a current device leaves a URL to start again with.
TEST_F(UrlPlay, ARestartOfASessionThatPlayedNoUrlStopsItAndFailsForWantOfOne)
{
    const cameras::TestCamera camera;
    const int idle = host.NewSession();
    const int playing = host.Session();
    host.PlayAndAwait(camera);
    for (const int session : {playing, idle})
    {
        SCOPED_TRACE(session);
        EXPECT_EQ(QV_ReStartPlay(session), 0);
        host.Await(QV_MSG_PLAY_STOPPED, session);
        EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION, session).error, QV_ERROR_BAD_URL);
    }
    EXPECT_EQ(camera.Links(Route::Relay), 0);
    EXPECT_THAT(host.StreamUrls(), IsEmpty());
}

TEST_F(UrlPlay, AStopDuringTheLanCheckEndsThePlayQuietly)
{
    const ScriptedServer slow([&, session = host.Session()](ScriptedServer::Peer& peer) {
        peer.ReadRequest();
        QV_Stop(session);
    });
    host.Start({.url = "Kestra://a:1:127.0.0.1:lan:" + std::to_string(slow.Port()) +
                       ":9:4711:2:1:77:192.0.2.50:6800"});
    host.Await(QV_MSG_PLAY_STOPPED);
    EXPECT_THAT(host.StreamUrls(), IsEmpty());
    EXPECT_THAT(host.Story(), ElementsAre(kQueued, kStarted, "7_3", "7_4"));
}

TEST(UrlPlayBehindNat, TakesTheRelayUntilTheClientsNatIsKnownAndThenTheRouteThatFits)
{
    InFreshProcess([] {
        const cameras::TestServers servers;
        OlderDeviceHost host;
        host.Run({.natType = 0});
        EXPECT_THAT(host.StreamUrls(), ElementsAre(HasSubstr("8554/Kestra://")));
        ASSERT_TRUE(Eventually([&] { return host.log.Contains("End query CS Client Internet Info"); }));
        if (servers.Count(Call::NatType) == 0)
            return; // a machine without a network adapter never learns its NAT type

        host.Run({.natType = 3});
        EXPECT_THAT(host.StreamUrls(), ElementsAre(HasSubstr("trvs://"), HasSubstr("8554/Kestra://")));
        host.Run({.natType = 3, .route = QV_URL_ROUTE_DIRECT});
        EXPECT_THAT(host.StreamUrls(), ElementsAre("rtsp://localhost:10554/PSIA/streaming/channels/202"));

        host.device.Answer("/PSIA/Streaming/channels/202 ", "", 401);
        EXPECT_EQ(host.Run({.natType = 0}), QV_ERROR_PASSWORD_REFUSED);
        EXPECT_THAT(host.StreamUrls(), IsEmpty());
        EXPECT_THAT(host.Story(), Contains("7_9").Times(2));
    });
}
} // namespace
