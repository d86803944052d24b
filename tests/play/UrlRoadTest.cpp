// What the URL road does only around a stream that runs, so that a host cannot see it.
#include "core/LastError.h"
#include "core/MessageCallBack.h"
#include "play/DevPassword.h"
#include "play/PlayUrl.h"
#include "play/PsiaDevice.h"
#include "play/Vantrel.h"
#include "support/OlderDevice.h"
#include "support/Waiting.h"

#include <gmock/gmock.h>

namespace {
TEST(UrlRoad, BuildsTheUrlsOfFilesAndOfAudio)
{
    XmlServerInfo server{.servers = {.relay = {{"192.0.2.10", 8554}}}, .rtspAddress = "10.0.0.5"};
    BusinessType type{};
    ASSERT_EQ(ParseURLString("Efile://a:1:b:c:1:0:4711:2:3:77:192.0.2.50:6800", server, type), 0);
    const PlaybackTarget target{.file = {"clip", 900, 300, 5000000000, 5000000060}};

    using Kind = UrlStreamKind;
    const std::tuple<Kind, BusinessType, const char*> cases[] = {
        {Kind::Relay, type,
         "rtsp://192.0.2.10:8554/Efile://192.0.2.50:6800:4711:2:clip:900:300:5000000000:5000000060"},
        {Kind::P2P, type, "trvs://192.0.2.50:6800:admin:80716/Efile://4711:2:3:clip:900:300"},
        {Kind::Direct, BusinessType::Audio, "rtsp://10.0.0.5:554/PSIA/Custom/SelfExt/TwoWayAudio/channels/2"},
        {Kind::Relay, BusinessType::Audio, "rtsp://192.0.2.10:8554/Eaudio://4711:2:0:192.0.2.50:6800"},
        {Kind::P2P, BusinessType::Audio, "trvs://192.0.2.50:6800:admin:80716/Eaudio://4711:2:3"},
    };
    for (const auto& [kind, business, url] : cases)
        EXPECT_EQ(BuildStreamUrl(server, kind, business, target), url);
}

TEST(UrlRoad, MovesAStreamUrlToThePortThatUpnpHasMapped)
{
    OlderDevice device;
    const auto listPorts = [&](const std::string& entries) {
        device.Answer("GET /PSIA/Custom/SelfExt/UPnP/ports/status ",
                      "<portsStatus><portStatusList>" + entries + "</portStatusList></portsStatus>");
    };
    const auto entry = [](const std::string& internal, const std::string& external) {
        return "<portStatus><internalPort>" + internal + "</internalPort><externalPort>" + external +
               "</externalPort></portStatus>";
    };
    const std::string rest = std::to_string(device.Port()) + "&admin&4711";
    const std::string live = "rtsp://127.0.0.1:554/PSIA/streaming/channels/101?" + rest;
    const std::string playback =
        "rtsp://127.0.0.1:554/PSIA/streaming/tracks/101?starttime=1T2Z&endtime=3T4Z&" + rest;

    listPorts(entry("rtsp", "1554") + entry("rtsp", "2554") + entry("http", "8080"));
    EXPECT_EQ(MappedPsiaUrl(live, BusinessType::Preview, ""),
              "rtsp://127.0.0.1:2554/PSIA/Streaming/channels/101");
    EXPECT_EQ(MappedPsiaUrl(playback, BusinessType::Playback, ""),
              "rtsp://127.0.0.1:2554/PSIA/Streaming/tracks/101?starttime=1t2z&endtime=3t4z");
    EXPECT_EQ(MappedPsiaUrl(live, BusinessType::Playback, ""), std::nullopt);
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_BAD_URL);

    listPorts(entry("http", "8080"));
    EXPECT_EQ(MappedPsiaUrl(live, BusinessType::Preview, ""), std::nullopt);
    listPorts(entry("rtsp", "1554") + "<portStatus/>");
    EXPECT_EQ(MappedPsiaUrl(live, BusinessType::Preview, ""), std::nullopt);
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_XML_CONTENT);
}

TEST(UrlRoad, ThePasswordOfAPlayThatRanIsFoundByTheMarker)
{
    const std::string url = "Kestra://fields?554&owner&4711";
    SaveDevPwd(url, "secret");
    EXPECT_EQ(ProDevPwd(url, MakeDevAuth("@@926403318152@@tarmelowx@@")), "secret");
}

TEST(UrlRoad, APlaybackByFileGoesOnOnlyWhileItsSearchHasAnotherFile)
{
    struct Heard
    {
        std::mutex lock;
        std::vector<int> types;
    } heard;
    CMessageCallBack& messages = CMessageCallBack::GetInstance();
    messages.SetMessageHandler(
        [](int, int type, int, const char*, void* user) {
            auto& [lock, types] = *static_cast<Heard*>(user);
            const std::lock_guard guard(lock);
            if (type != QV_MSG_PLAY_PROGRESS && type != QV_MSG_SEARCH_FAILED)
                types.push_back(type);
        },
        &heard);
    {
        CVantrel session(0, /*postDeviceSwitch=*/{});
        const auto endOfFile = [&](const std::vector<int>& expected) {
            session.TaskQueue().AddTask(TaskType::ContinuePlay);
            std::vector<int> types;
            EXPECT_TRUE(Eventually([&] {
                const std::lock_guard guard(heard.lock);
                if (heard.types.size() >= expected.size())
                    types.swap(heard.types);
                return !types.empty();
            }));
            EXPECT_EQ(types, expected);
        };
        session.StartRecSearch("fileSearch://nothing", "text");
        endOfFile({QV_MSG_PLAY_STOPPED, QV_MSG_PLAY_STOPPED, QV_MSG_PLAYBACK_ENDED});

        // This kind of search never says that it has none. The play that follows has no URL, and fails.
        session.StartRecSearch_V17("client", 0, "{", "{", "", "");
        endOfFile({QV_MSG_PLAY_STOPPED, QV_MSG_PLAY_EXCEPTION, QV_MSG_PLAYBACK_REPORT});
    }
    messages.Teardown();
    messages.SetMessageHandler(nullptr, nullptr);
}
} // namespace
