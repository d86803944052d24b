#include "cameras/Client.h"
#include "streamformat/Reader.h"
#include "support/ScriptedServer.h"

#include <future>

using namespace testing;

namespace {
const std::set<Route> kAllRoutes = {Route::Relay, Route::Proxy, Route::Direct, Route::P2P};
constexpr Route kLiveRoutes[] = {Route::Relay, Route::Proxy, Route::Direct, Route::P2P, Route::PreConnected};

// The bytes of each picture, which include its time, by its number.
std::map<uint32_t, std::string> PacksOf(const Client& client)
{
    const std::string data = client.Data();
    streamformat::Reader reader;
    reader.Feed({reinterpret_cast<const uint8_t*>(data.data()), data.size()});
    std::map<uint32_t, std::string> packs;
    while (const auto packet = reader.Next())
        if (packet->frame.IsVideo())
            packs[packet->frame.number].assign(packet->bytes.begin(), packet->bytes.end());
    return packs;
}
} // namespace

TEST(Live, EveryRouteCarriesTheSameFramesWithTheSameTimes)
{
    const TestCamera camera({.routes = kAllRoutes});
    Client preConnection;
    ASSERT_EQ(preConnection.PreConnect(camera), 0);
    Client first;
    ASSERT_EQ(first.Open(camera, Route::Relay), 0);
    ASSERT_TRUE(first.AwaitPictures(30));

    for (const Route route : kLiveRoutes)
    {
        Client later;
        ASSERT_EQ(later.Open(camera, route), 0);
        ASSERT_TRUE(later.AwaitPictures(30));
        later.Stop();
        const auto pictures = later.Pictures();
        EXPECT_EQ(later.Types().front(), CORVA_DATA_HEADER);
        EXPECT_TRUE(pictures.front().IsKey());
        EXPECT_GT(pictures.front().number, first.Pictures().front().number);
        EXPECT_TRUE(AreConsecutive(pictures));
        ASSERT_TRUE(
            JumpUntil(10ms, [&] { return first.Pictures().back().number >= pictures.back().number; }));
        EXPECT_THAT(PacksOf(first), IsSupersetOf(PacksOf(later)));
    }
}

TEST(Live, TheRelayRunsBehindTheOtherRoutes)
{
    // The source stalls after 100 pictures, so both viewers come to rest.
    const std::string video = ReadFile(MakeClip(MakeTempFolder() / "a.ts", {.frames = 100}));
    std::promise<void> watching;
    ScriptedServer source([&](ScriptedServer::Peer& peer) {
        watching.get_future().wait();
        peer.Send(video);
        peer.WaitForClose();
    });
    const TestCamera camera({.source = "tcp://127.0.0.1:" + std::to_string(source.Port())});
    Client relay;
    Client p2p;
    auto opened = std::async(std::launch::async,
                             [&] { return relay.Open(camera, Route::Relay) | p2p.Open(camera, Route::P2P); });
    EXPECT_TRUE(JumpUntil(100ms, [&] { return opened.wait_for(0s) == std::future_status::ready; }));
    watching.set_value();
    ASSERT_EQ(opened.get(), 0);

    const auto last = [](const Client& client) {
        return client.Pictures().empty() ? 0 : client.Pictures().back().number;
    };
    EXPECT_TRUE(Eventually([&] { return last(p2p) > 90 && last(relay) == last(p2p) - 3; }));
}

TEST(Live, AFileIsPassedThroughAndLooped)
{
    const auto folder = MakeTempFolder();
    const std::string clip = MakeClip(folder / "clip.mp4", {.frames = 10});
    const TestCamera camera({.source = clip});
    Client client;
    ASSERT_EQ(client.Open(camera, Route::Relay), 0);
    ASSERT_TRUE(client.AwaitPictures(25));
    client.Stop();

    WriteFile(folder / "seen.mpg", client.Data());
    EXPECT_TRUE(IsUnbrokenRun(FrameChecksums(folder / "seen.mpg"), FrameChecksums(clip)));
}

TEST(Live, AKeyEncryptsTheStream)
{
    const TestCamera camera({.key = "ABCDEF"});
    Client client;
    ASSERT_EQ(client.Open(camera, Route::P2P), 0);
    ASSERT_TRUE(client.AwaitPictures(1));

    const std::string data = client.Data();
    streamformat::Reader reader;
    reader.Feed({reinterpret_cast<const uint8_t*>(data.data()), data.size()});
    const auto packet = reader.Next();
    streamformat::Cipher none("");
    streamformat::Cipher right("ABCDEF");
    EXPECT_FALSE(packet->Unpack(none));
    EXPECT_TRUE(packet->Unpack(right));
}

TEST(Live, AJumpOfTheClockIsNotMadeUpForInABurst)
{
    const TestCamera camera;
    Client client;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(client.Open(camera, Route::P2P), 0);
    ASSERT_TRUE(Eventually([&] { return client.Pictures().size() > 8; }));
    wpx::JumpClock(1h);
    const size_t atJump = client.Pictures().size();
    ASSERT_TRUE(Eventually([&] { return client.Pictures().size() > atJump + 3; }));
    client.Stop();
    EXPECT_LT(client.Pictures().back().time - client.Pictures().front().time,
              std::chrono::steady_clock::now() - start + 1s);
    EXPECT_TRUE(AreConsecutive(client.Pictures()));
}

TEST(Live, AStopWaitsForTheCallbackAndNoneFollows)
{
    const TestCamera camera({.routes = kAllRoutes});
    Client preConnection;
    ASSERT_EQ(preConnection.PreConnect(camera), 0);
    Client witness;
    ASSERT_EQ(witness.Open(camera, Route::Direct), 0);

    for (const Route route : kLiveRoutes)
    {
        // Plain on purpose: a callback beside or after the stop is a race.
        int finished = 0;
        std::atomic<int> entered = 0;
        Client client;
        client.onPacket = [&] {
            ++entered;
            std::this_thread::sleep_for(2ms);
            ++finished;
        };
        ASSERT_EQ(client.Open(camera, route), 0);
        ASSERT_TRUE(Eventually([&] { return entered > 1; }));
        client.Stop();
        const int atStop = finished;
        ASSERT_TRUE(witness.AwaitPictures(witness.Pictures().size() + 5));
        EXPECT_EQ(entered, atStop);
    }
}

TEST(Live, ACallbackMayStopAndDestroyItsOwnSession)
{
    const TestCamera camera;
    for (const Route route : {Route::Relay, Route::P2P})
    {
        Client client;
        client.onPacket = [&client] {
            client.Stop();
            CTransUnitMgr::GetInstance().DestroyRelayClient(client.RelayId());
            Corva().DestroySession(client.Session());
        };
        ASSERT_EQ(client.Open(camera, route), 0);
        ASSERT_TRUE(Eventually([&] { return client.Got(CORVA_DATA_HEADER); }));
        EXPECT_EQ(camera.Links(route), 0);
    }
}

TEST(Live, AnOpenIsRefusedForItsReason)
{
    struct Case
    {
        Route route;
        cameras::Description camera;
        int error;
        std::function<void(TestCamera&, Client&)> prepare = [](TestCamera&, Client&) {};
    };
    const Case cases[] = {
        {Route::Direct, {}, CORVA_ERROR_CONNECT_REFUSED},
        {Route::Proxy, {}, QUENTA_ERROR_PROXY_REFUSED},
        {Route::P2P, {.routes = {}}, CORVA_ERROR_PUNCH_FAILED},
        {Route::Relay, {.routes = {}}, QUENTA_ERROR_CONNECT_REFUSED},
        {Route::PreConnected, {}, CORVA_ERROR_NO_PRECONNECTION},
        {Route::P2P, {.source = "/no/such/file.mp4"}, CORVA_ERROR_NO_VIDEO},
        {Route::Relay, {.source = "/no/such/file.mp4"}, QUENTA_ERROR_NO_VIDEO},
        {Route::Relay, {}, QUENTA_ERROR_TOKEN, [](TestCamera&, Client& client) { client.token = ""; }},
        {Route::Relay, {}, 5409, [](TestCamera& camera, Client&) { camera.FailNext(Route::Relay, 5409); }},
        {Route::P2P,
         {},
         CORVA_ERROR_CODE_EXPIRED,
         [](TestCamera& camera, Client&) {
             CodeOf(camera);
             camera.ExpireCode();
         }},
    };
    for (const Case& test : cases)
    {
        TestCamera camera(test.camera);
        Client client;
        test.prepare(camera, client);
        EXPECT_EQ(client.Open(camera, test.route), test.error);
        EXPECT_THAT(camera.Attempts(), ElementsAre(test.route));
        EXPECT_EQ(camera.Links(test.route), 0);
    }
    EXPECT_EQ(GetSDKLastErrorMsg(),
              "In function CCorvaUnitMgr::Start, CasServer:192.0.2.1:6500, DevAddress:"
              "192.0.2.2:9010:9020, iErrorNo = 10042, iSubError = 0, iSslError = 0, iSysError = 0");
}

TEST(Live, ASourceThatNeverAnswersBlocksNeitherTheOpenNorTheStop)
{
    std::atomic<int> closed = 0;
    ScriptedServer unplugged([&](ScriptedServer::Peer& peer) {
        peer.WaitForClose();
        ++closed;
    });
    const TestCamera camera({.source = "rtsp://127.0.0.1:" + std::to_string(unplugged.Port()) + "/live",
                             .recordings = {{"20240105T100000Z", "20240105T100100Z"}}});
    // The source's own time-out is longer than this, so only an interruption gets there in time.
    const auto deadline = std::chrono::steady_clock::now() + 4s;
    Client live;
    Client playback;
    ASSERT_EQ(live.Open(camera, Route::Relay), 0);
    ASSERT_EQ(playback.Open(camera, Route::Relay, {"20240105T100000Z", "20240105T100100Z"}), 0);
    live.Stop();
    playback.Stop();
    EXPECT_TRUE(Eventually([&] { return closed > 0; }));
    EXPECT_LT(std::chrono::steady_clock::now(), deadline);
    EXPECT_THAT(live.Types(), IsEmpty());
}

TEST(Live, ACutIsToldInTheClientsOwnWayAndSilenceIsNot)
{
    TestCamera camera({.routes = kAllRoutes});
    camera.SilenceNext(Route::Proxy, TestCamera::After::Header);
    Client relay, direct, mute, witness;
    ASSERT_EQ(relay.Open(camera, Route::Relay) | direct.Open(camera, Route::Direct) |
                  mute.Open(camera, Route::Proxy),
              0);
    camera.Cut(Route::Relay);
    camera.Cut(Route::Direct);
    ASSERT_TRUE(Eventually(
        [&] { return !relay.Messages().empty() && !direct.Messages().empty() && !mute.Types().empty(); }));
    const size_t packets = relay.Types().size() + direct.Types().size();

    ASSERT_EQ(witness.Open(camera, Route::Relay), 0);
    ASSERT_TRUE(witness.AwaitPictures(40));
    EXPECT_THAT(relay.Messages(), ElementsAre(6520));
    EXPECT_THAT(direct.Messages(), ElementsAre(CORVA_MSG_STREAM_LOST));
    EXPECT_EQ(relay.Types().size() + direct.Types().size(), packets);
    EXPECT_THAT(mute.Types(), ElementsAre(CORVA_DATA_HEADER));
    EXPECT_THAT(mute.Messages(), IsEmpty());
}

TEST(PreConnection, PunchesReportsItsStagesAndTellsOfItsLoss)
{
    TestCamera camera;
    CorvaApi& api = Corva().GetCorvaAPI();
    const char* serial = camera.Serial().c_str();
    camera.OnRequest(Call::PreConnect, [&] { EXPECT_TRUE(api.Corva_isPrePunching(serial, 1)); });
    camera.FailNext(Call::PreConnect, CORVA_ERROR_PUNCH_FAILED);
    Client client;
    EXPECT_EQ(client.PreConnect(camera), CORVA_ERROR_PUNCH_FAILED);
    EXPECT_FALSE(api.Corva_isPreConnectionSucceed(serial, 1));

    ASSERT_EQ(client.PreConnect(camera), 0);
    EXPECT_THAT(client.Messages(), AllOf(SizeIs(4), Each(CORVA_MSG_STAGE)));
    EXPECT_FALSE(api.Corva_isPrePunching(serial, 1));
    EXPECT_TRUE(api.Corva_isPreConnectionSucceed(serial, 1));
    CorvaPreConnStatistic statistic{};
    ASSERT_EQ(api.Corva_GetStatisticInformation(client.Session(), &statistic), 0);
    EXPECT_STREQ(statistic.casIp, "192.0.2.1");
    EXPECT_EQ(statistic.version, 3u);

    camera.Cut(Route::P2P);
    EXPECT_FALSE(api.Corva_isPreConnectionSucceed(serial, 1));
    EXPECT_TRUE(Eventually([&] { return client.Messages().back() == CORVA_P2P_LOST; }));

    ASSERT_EQ(client.PreConnect(camera), 0);
    EXPECT_EQ(api.Corva_StopPreconnection(client.Session()), 0);
    EXPECT_FALSE(camera.IsPreConnected());
}
