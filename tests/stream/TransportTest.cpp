// What each transport asks of its client, and what it reports.
#include "StreamFixture.h"

#include "services/TokenMgr.h"
#include "stream/StreamDirectConn.h"
#include "stream/StreamPreP2P.h"
#include "stream/StreamViaVtdu.h"
#include "support/LogCapture.h"
#include "units/GetHDSignUnitMgr.h"

using testing::ElementsAre;
using testing::IsSupersetOf;

namespace {
using Arguments = std::map<std::string, std::string>;

TEST(RelayTransport, WordsItsOptionsAndKeepsTheMachineSignatureOutOfTheLog)
{
    const struct
    {
        bool playback;
        DevInfoV17 device;
        const char* extension;
        const char* pds; // after the signature; null without the proxy
    } cases[] = {
        {false, {}, "biz=1&vip=0"},
        {false, {.useProxyVTDU = 1, .streamBizUrl = "biz=4"}, "biz=4&vip=0", "&vl=0"},
        {false, {.useProxyVTDU = 1, .IsEncrypt = false}, "biz=1&vip=0", "&busiProxy=1&vl=0"},
        {true, {}, "vip=0"},
        {true, {.useProxyVTDU = 1, .IsEncrypt = false, .streamBizUrl = "biz=4"}, "biz=4&vip=0"},
        {true, {.RcType = 2, .Finterval = 5}, "vip=0&rctype=2&finterval=5"},
        {true,
         {.useProxyVTDU = 1, .streamBizUrl = "biz=4", .RcType = 2, .Finterval = 5},
         "isproxy=1&vip=0&rctype=2&finterval=5",
         "&playback=1&vl=0&rctype=2&finterval=5"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(&test - cases);
        Scene scene;
        const std::string signature = GetHDSign().value();
        const LogCapture log;
        scene.task.device = test.device;
        scene.task.device.Serial = scene.camera.Serial();
        if (test.playback)
            scene.MakePlayback();
        ASSERT_EQ(scene.Open(StreamMethod::Relay), 0);

        const cameras::Request request = scene.camera.Last(test.pds ? Route::Proxy : Route::Relay);
        EXPECT_EQ(request["extension"], test.extension);
        EXPECT_EQ(request["pds"], test.pds ? "hdSign=" + signature + test.pds : "");
        EXPECT_EQ(request["token"], test.playback ? "token-0-5" : "token-0-4");
        EXPECT_EQ(scene.Statistics()["ViaProxy"], test.pds ? 1 : 0);
        EXPECT_EQ(scene.front.GetStreamBase()->IsViaProxy(), test.pds != nullptr);
        EXPECT_FALSE(log.Contains(signature));
        EXPECT_FALSE(log.Contains(request["token"]));
    }
}

TEST(RelayTransport, NeverCutsATokenOrAnOptionString)
{
    const LogCapture log;
    Scene scene;
    scene.task.device.Token = std::string(255, 't');
    scene.task.device.streamBizUrl = std::string(122, 'b');
    ASSERT_EQ(scene.Open(StreamMethod::Demo), 0);
    EXPECT_EQ(scene.camera.Last(Route::Relay)["token"], scene.task.device.Token);
    EXPECT_EQ(scene.camera.Last(Route::Relay)["extension"].size(), 128);

    scene.task.device.Token += 't';
    EXPECT_EQ(scene.Open(StreamMethod::Demo), -1);
    EXPECT_EQ(scene.camera.Last(Route::Relay)["token"], "");
    EXPECT_TRUE(log.Contains("does not fit"));

    const int asked = scene.camera.Count(Route::Relay);
    scene.task.device.streamBizUrl += 'b';
    EXPECT_EQ(scene.Open(StreamMethod::Demo), -1);
    EXPECT_EQ(scene.camera.Count(Route::Relay), asked);
    EXPECT_TRUE(log.Contains("options are too long"));
}

TEST(RelayTransport, AsksForTheTokenOfTheChannelTextWhereThatIsANumber)
{
    Scene scene;
    for (const auto& [text, token] :
         Arguments{{"7", "token-7-4"}, {"cam", "token-1-4"}, {"34020000001320000001", "token-1-4"}})
    {
        scene.task.device.StrChannelNo = text;
        ASSERT_EQ(scene.Open(StreamMethod::Relay), 0);
        EXPECT_THAT(scene.camera.Last(Route::Relay).arguments,
                    IsSupersetOf(Arguments{{"channel", text}, {"token", token}}));
    }
}

TEST(RelayTransport, EncryptsTheKindsOfStreamThatTheDeviceLists)
{
    for (const bool playback : {false, true})
    {
        Scene scene;
        scene.task.device.SupportECDH = "2,3";
        scene.task.server.PublicKey = "a2V5";
        scene.task.server.PublicKeyVer = 7;
        if (playback)
            scene.MakePlayback();
        ASSERT_EQ(scene.Open(StreamMethod::Relay), 0);
        const cameras::Request request = scene.camera.Last(Route::Relay);
        EXPECT_EQ(request["publicKey"] + request["keyVersion"], playback ? "key7" : "");
    }
}

TEST(RelayTransport, MovesToTheBackupAddressWhenItHasOne)
{
    Scene scene;
    CStreamViaVtdu relay;
    StreamRequest request{StreamOpenParam(scene.task, StreamMethod::Relay)};
    request.DeviceParam()->server.vtmBackUpIp = "10.0.9.9";
    scene.camera.FailNext(Route::Relay, QUENTA_ERROR_OFFLINE, kAlways);
    for (const auto& [port, server] : {std::pair{0, "10.0.0.1:8554"}, {9, "10.0.9.9:9"}})
    {
        request.DeviceParam()->server.vtmBackUpPort = port;
        const int session = relay.CreateSession(nullptr, nullptr, nullptr);
        EXPECT_EQ(relay.ReGetStreamOfVTmExpire(session, request), QV_ERROR_RELAY_5404);
        EXPECT_EQ(scene.camera.Last(Route::Relay)["server"], server);
        relay.DestroySession(session);
    }
}

TEST(RelayTransport, TellsWhetherTheProxyIsWorthAnotherTry)
{
    Scene scene({.routes = {Route::Relay}});
    scene.task.device.useProxyVTDU = 1;
    ASSERT_EQ(scene.Open(StreamMethod::Relay), 0);
    EXPECT_EQ(scene.Statistics()["resProxy"], QV_ERROR_BASE_RELAY + int{QUENTA_ERROR_PROXY_REFUSED});
    EXPECT_FALSE(scene.front.GetStreamBase()->IsViaProxy());
    EXPECT_TRUE(scene.front.ISProxySwichStream());

    scene.camera.FailNext(Route::Proxy, QV_ERROR_RELAY_5403 - int{QV_ERROR_BASE_RELAY});
    EXPECT_EQ(scene.front.StartSwitchWithProxy(scene.task, Receiver::OnPacket, scene.header, &scene.side),
              -1);
    EXPECT_FALSE(scene.front.ISProxySwichStream());

    scene.task.streamType = QV_ROUTE_RELAY_ONLY;
    ASSERT_EQ(scene.Open(StreamMethod::Relay), 0);
    EXPECT_EQ(scene.Statistics()["resProxy"], QV_ERROR_PROXY_SKIPPED);
    EXPECT_FALSE(scene.front.ISProxySwichStream());
}

TEST(RelayTransport, ReportsTheProxyCostsOfTheClientWhetherOrNotItNeededTheProxy)
{
    const struct
    {
        int useProxy;
        cameras::ProxyCosts reported;
        std::array<int, 4> keys; // ProxyDNSCost, ProxyCost, ConnectProxyCost, ProxyTime
    } cases[] = {
        {0, {.dns = 4, .connect = 5, .proxy = 6}, {4, 6, 0, 6}},
        {1, {.dns = 4, .connect = 5, .proxy = 6}, {4, 6, 5, 11}},
        {1, {.dns = -1, .connect = -1, .proxy = -1}, {0, 0, 0, 0}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(&test - cases);
        Scene scene;
        scene.camera.SetProxyCosts(test.reported);
        scene.task.device.useProxyVTDU = test.useProxy;
        ASSERT_EQ(scene.Open(StreamMethod::Relay), 0);
        const Json::Value report = scene.Statistics();
        EXPECT_EQ((std::array{report["ProxyDNSCost"].asInt(), report["ProxyCost"].asInt(),
                              report["ConnectProxyCost"].asInt(), report["ProxyTime"].asInt()}),
                  test.keys);
    }
}

TEST(Transports, FetchAProxyTokenOnlyWhereTheProxyMayBeUsed)
{
    Scene scene;
    scene.MakePlayback(BusinessType::P2PDownload);
    scene.task.businessClass = BusinessClass::P2PDownload;
    scene.task.device.useProxyVTDU = 1;
    uint32_t cost = 0;

    StreamOpenParam param(scene.task, StreamMethod::PreP2P);
    ASSERT_EQ(CStreamBase::GetToken(param, cost), 0);
    EXPECT_EQ(param.streamToken + ' ' + param.proxyToken, "token-1-2 token-1-2");

    param.method = StreamMethod::Direct;
    param.playStreamType = QV_ROUTE_RELAY_ONLY;
    ASSERT_EQ(CStreamBase::GetToken(param, cost), 0);
    EXPECT_EQ(param.streamToken + ' ' + param.proxyToken, "token-1-5 ");
}

TEST(Transports, UseNoTokenOfMoreThan1024Characters)
{
    Scene scene;
    CTokenMgr& tokens = CTokenMgr::GetInstance();
    tokens.SetTokenCallBack(
        [](const char*, int, char* out, void*) {
            const std::string longest(1024, 't');
            snprintf(out, QV_TOKEN_ANSWER_SIZE, R"({"tokenArray":["%s","%st"]})", longest.c_str(),
                     longest.c_str());
            return 0;
        },
        nullptr);
    scene.task.device.useProxyVTDU = 1;
    StreamOpenParam param(scene.task, StreamMethod::Direct);
    uint32_t cost = 0;
    EXPECT_EQ(CStreamBase::GetToken(param, cost), 0);
    EXPECT_EQ(param.streamToken.size(), 1024);
    EXPECT_EQ(param.proxyToken, "NULL");

    tokens.WaitForRefill();
    tokens.SetTokenCallBack(nullptr, nullptr);
    tokens.ClearTokens();
}

TEST(DirectTransport, OpensAReverseLinkAndBlamesTheOperationCodeBeforeTheStart)
{
    Scene scene;
    std::vector<int> errors;
    scene.front.SetPlayFailedCallBack([&](DirectKind, int, const std::string&) {
        std::string detail;
        scene.front.GetStreamBase()->GetErrorInfo(errors.emplace_back(), detail);
    });
    scene.camera.FailNext(Call::OperationCode, CORVA_ERROR_USER_RIGHTS);
    EXPECT_EQ(scene.Open(StreamMethod::Direct), -1);
    scene.camera.FailNext(Route::Direct, CORVA_ERROR_NO_RESOURCE);
    EXPECT_EQ(scene.Open(StreamMethod::Direct), -1);
    EXPECT_THAT(errors, ElementsAre(QV_ERROR_CAS_USER_RIGHTS, QV_ERROR_CAS_NO_STREAM_RESOURCE));

    ASSERT_EQ(scene.Open(StreamMethod::ReverseDirect), 0);
    EXPECT_EQ(scene.camera.Last(scene.camera.Attempts().back())["linkType"], "5");
    EXPECT_EQ(scene.receiver.Packets().front().way, StreamWay::P2P);
}

TEST(DirectTransport, DescribesTheDeviceAndReportsTheStagesOfP2POnly)
{
    Scene scene;
    const cameras::TestCamera recorder;
    DevInfoV17& device = scene.task.device;
    device.SuperSerial = recorder.Serial();
    device.SupportECDH = "1";
    device.PermanentKeyMd5 = "digest";
    ASSERT_EQ(scene.Open(StreamMethod::Direct), 0);
    EXPECT_THAT(scene.camera.Last(Route::Direct).arguments,
                IsSupersetOf(Arguments{{"device", "192.168.1.9:8010:8020"},
                                       {"linkType", "1"},
                                       {"operationCode", recorder.OperationCode()},
                                       {"keyMd5", "NULL"},
                                       {"ecdh", "1"}}));
    EXPECT_EQ(scene.receiver.Packets().front().way, StreamWay::Direct);
    EXPECT_THAT(scene.Statistics().getMemberNames(),
                ElementsAre("DevIP", "DevPort", "GetKeyCost", "GetKeyErr", "ReCasDNSCost", "ReCasDNSCostErr",
                            "ReGetKeyCost", "ReGetKeyErr", "ReGetTokenErr", "ReStartCost", "ReStartErr",
                            "RetryNum", "StartCost", "StartErr", "b", "c", "casIP", "casPort", "d", "e",
                            "signalStartTime", "t", "tStart"));

    device.IsEncrypt = true;
    scene.task.directKind = DirectKind::Upnp;
    ASSERT_EQ(scene.Open(StreamMethod::P2P), 0);
    EXPECT_THAT(scene.camera.Last(Route::P2P).arguments,
                IsSupersetOf(Arguments{{"device", "198.51.100.9:9010:9020"}, {"keyMd5", "digest"}}));
    auto& transport = dynamic_cast<CStreamDirectConn&>(*scene.front.GetStreamBase());
    EXPECT_EQ(transport.GetStageTimes().size(), 4);

    transport.ClearStageTimes();
    transport.SetStageTime({.step = 3, .milliseconds = 5, .error = 10203});
    transport.SetStageTime({.step = 3, .milliseconds = 9});
    const Json::Value report = scene.Statistics();
    EXPECT_EQ(report["t3"], 9);
    EXPECT_EQ(report["r3"], 10203);
    EXPECT_EQ(report["r"], 10203);
    EXPECT_EQ(report["t4"], 0);
    EXPECT_EQ(report["StunIP"], "10.0.0.3");
}

TEST(PreConnectedTransport, NeedsNoOperationCodeInVersion3AndBooksAFailedStart)
{
    Scene scene;
    scene.task.device.P2PVer = kP2PVersion3;
    CCorvaUnitMgr::GetInstance().SetP2PConfig(scene.camera.Serial(), {{"10.0.3.1", 1}, {"10.0.3.2", 2}});
    ASSERT_EQ(scene.PreConnect(), 0);
    ASSERT_EQ(scene.Open(StreamMethod::PreP2P), 0);
    EXPECT_EQ(scene.camera.Count(Call::OperationCode), 0);
    EXPECT_EQ(scene.camera.Last(Route::PreConnected)["serverGroup"], "10.0.3.1:1;10.0.3.2:2");
    EXPECT_EQ(scene.Statistics()["des"], "simulated link");

    Json::Value report;
    scene.front.SetPlayFailedCallBack(
        [&](DirectKind, int, const std::string&) { report = scene.Statistics(); });
    scene.camera.FailNext(Route::PreConnected, CORVA_ERROR_NO_RESOURCE);
    EXPECT_EQ(scene.Open(StreamMethod::PreP2P), -1);
    EXPECT_EQ(report["StartErr"], QV_ERROR_CAS_NO_STREAM_RESOURCE);
}

TEST(PreConnectedTransport, AsksForEcdhOnlyWhereTheDeviceListsItForThatKindOfPlay)
{
    const struct
    {
        BusinessType type;
        BusinessClass businessClass;
        const char* capabilities;
        const char* ecdh;
    } cases[] = {
        {BusinessType::Preview, BusinessClass::None, "1", "1"},
        {BusinessType::Preview, BusinessClass::None, "2", "0"},
        {BusinessType::Playback, BusinessClass::Playback, "2", "1"},
        {BusinessType::Playback, BusinessClass::Playback, "1", "0"},
        {BusinessType::P2PDownload, BusinessClass::P2PDownload, "1,2,3", "0"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.capabilities);
        Scene scene;
        if (test.type != BusinessType::Preview)
            scene.MakePlayback(test.type);
        scene.task.businessClass = test.businessClass;
        scene.task.device.P2PVer = kP2PVersion3;
        scene.task.device.SupportECDH = test.capabilities;
        ASSERT_EQ(scene.PreConnect(), 0);
        ASSERT_EQ(scene.Open(StreamMethod::PreP2P), 0);
        EXPECT_EQ(scene.camera.Last(Route::PreConnected)["ecdh"], test.ecdh);
    }
}

TEST(PreConnectedTransport, StopsNothingBeforeItHasStartedAStream)
{
    CStreamPreP2P transport;
    const LogCapture log;
    EXPECT_EQ(transport.Stop(0), -1);
    EXPECT_TRUE(log.Contains("m_strGetStreamSerial.empty()"));
    EXPECT_EQ(transport.DestroySession(-1), -1);
    EXPECT_TRUE(log.Contains("StreamPreP2P[-1] sessionid error"));
}

TEST(PreConnectedTransport, StopsThePlayOfTheDeviceEvenWhenItsOperationCodeWasRefused)
{
    Scene scene;
    CStreamPreP2P transport;
    StreamRequest request{StreamOpenParam(scene.task, StreamMethod::PreP2P)};
    const int session = transport.CreateSession(nullptr, nullptr, nullptr);
    ASSERT_GE(session, 0);
    const LogCapture log;
    scene.camera.FailNext(Call::OperationCode, CORVA_ERROR_USER_RIGHTS);
    EXPECT_EQ(transport.GetStream(session, request, /*retry=*/false), -1);

    EXPECT_EQ(transport.Stop(session), 0);
    EXPECT_TRUE(log.Contains("StreamSerial:" + scene.camera.Serial()));
    EXPECT_TRUE(log.Contains("StopP2PPlay iStreamSession :" + std::to_string(session)));
    EXPECT_FALSE(log.Contains("m_strGetStreamSerial.empty()"));
    transport.DestroySession(session);
}

TEST(CloudTransport, DownloadsAFileToItsEnd)
{
    Scene scene;
    scene.front.SetBusinessType(BusinessType::Playback);
    CloudPlayParam file = scene.CloudFile();
    file.requestKind = CloudRequestKind::Download;
    file.endTime = "20240105T100002Z";
    file.busType = 7;
    ASSERT_EQ(scene.front.Open_Cloud(file, Receiver::OnPacket, scene.header, &scene.receiver), 0);
    ASSERT_TRUE(Eventually([&] { return scene.receiver.Count(StreamStatus::FinalEndMark) == 1; }));
    EXPECT_EQ(scene.receiver.Pictures().size(), 50);
    EXPECT_THAT(
        scene.camera.Last(Route::Cloud).arguments,
        IsSupersetOf(Arguments{{"server", "10.0.0.4:32723"}, {"fileType", "1"}, {"businessType", "7"}}));
    EXPECT_EQ(scene.Statistics()["CloudPort"], 32723);

    file.fileId = scene.camera.Serial() + '_' + kRecordingStart;
    scene.camera.FailNext(Route::Cloud, CORVA_ERROR_FILE);
    EXPECT_EQ(scene.front.Open_Cloud(file, Receiver::OnPacket, scene.header, &scene.receiver), -1);
    EXPECT_EQ(scene.camera.Last(Route::Cloud)["fileType"], "4");
    EXPECT_THAT(scene.failures, ElementsAre(QV_ERROR_BASE_CAS + int{CORVA_ERROR_FILE}));
}

TEST(CloudTransport, RefusesABadSpeedChangeItselfAndStillResumes)
{
    Scene scene;
    ASSERT_EQ(scene.front.Open_Cloud(scene.CloudFile(), Receiver::OnPacket, scene.header, &scene.receiver),
              0);
    ASSERT_EQ(scene.front.Pause(), 0);
    EXPECT_EQ(scene.front.SetScale(2, "20240105T100000", 0), -1);
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_BAD_ARGUMENT);
    EXPECT_EQ(scene.front.SetScale(2, nullptr, 0), -1);
    EXPECT_EQ(scene.front.SetScale(11, kRecordingStart, 0), -1);
    EXPECT_EQ(scene.camera.Count(Call::Speed), 0);
    EXPECT_EQ(scene.camera.Count(Call::Resume), 1);

    EXPECT_EQ(scene.front.StreamSeek(""), -1);
    EXPECT_EQ(scene.front.StreamSeek("20240105T100030Z"), 0);
    EXPECT_EQ(scene.camera.Last(Call::Seek)["begin"], "20240105T100030Z");
}

TEST(Controls, ReachTheCameraOnEveryRoute)
{
    for (const StreamMethod method :
         {StreamMethod::Relay, StreamMethod::Direct, StreamMethod::PreP2P, StreamMethod::Cloud})
    {
        SCOPED_TRACE(static_cast<int>(method));
        Scene scene;
        CStreamTrans& front = scene.front;
        EXPECT_EQ(front.Pause(), -1);
        EXPECT_EQ(GetSDKLastErrorMsg(), "In function CStreamTrans::Pause, index is -1");

        scene.MakePlayback();
        scene.task.device.P2PVer = kP2PVersion3;
        ASSERT_EQ(scene.PreConnect(), 0);
        ASSERT_EQ(method == StreamMethod::Cloud
                      ? front.Open_Cloud(scene.CloudFile(), Receiver::OnPacket, scene.header, &scene.receiver)
                      : scene.Open(method),
                  0);

        EXPECT_EQ(front.Pause(), 0);
        EXPECT_FALSE(front.IsGetStreaming());
        EXPECT_EQ(front.SetScale(4, kRecordingStart, 0), 0);
        EXPECT_TRUE(front.IsGetStreaming());
        EXPECT_EQ(scene.camera.Last(Call::Speed)["speed"], "4");
        EXPECT_EQ(scene.camera.Count(Call::Resume), method == StreamMethod::Relay ? 0 : 1);

        EXPECT_EQ(front.Seek("20240105T100040Z", kRecordingStop, ""), 0);
        EXPECT_EQ(scene.camera.Last(Call::Seek)["begin"], "20240105T100040Z");
        EXPECT_NE(front.Seek("20250105T100040Z", "20250105T100050Z", ""), 0);
        EXPECT_EQ(front.Seek(nullptr, kRecordingStop, ""), -1);

        EXPECT_EQ(front.Pause(), 0);
        EXPECT_EQ(front.Play(kRecordingStart, kRecordingStop, 1), 0);
        EXPECT_TRUE(front.IsGetStreaming());
    }
}
} // namespace
