// The adapters of the relay, STUN and talk clients.
#include "cameras/Client.h"
#include "core/Crypto.h"
#include "units/NatprobeUnitMgr.h"
#include "units/VocraUnitMgr.h"

#include <future>
#include <latch>
#include <set>

using namespace testing;

TEST(RelayUnit, TriesTheLastIdFirstAndRunsOutAtTheLimit)
{
    CTransUnitMgr unit;
    for (const int id : {0, 1, 2})
        EXPECT_EQ(unit.CreateRelayClient(), id);
    unit.DestroyRelayClient(1);
    EXPECT_EQ(unit.CreateRelayClient(), 3);
    unit.DestroyRelayClient(3);
    EXPECT_EQ(unit.Stop(3), -1);
    EXPECT_EQ(CTransUnitMgr::LastError(), QV_ERROR_RELAY_NO_SESSION);
    EXPECT_EQ(unit.CreateRelayClient(), 3);

    for (int id = 4; id < CTransUnitMgr::kSessionIdLimit; ++id)
        ASSERT_EQ(unit.CreateRelayClient(), id);
    EXPECT_EQ(unit.CreateRelayClient(), 1);
    EXPECT_EQ(unit.CreateRelayClient(), -1);
    EXPECT_EQ(CTransUnitMgr::LastError(), QV_ERROR_RELAY_NO_SESSION_ID);
}

TEST(RelayUnit, TwoStartsThatFailTogetherKeepTheirOwnErrors)
{
    std::latch bothFailed(2);
    const auto fail = [&](int error) {
        TestCamera camera;
        camera.FailNext(Route::Relay, error);
        Client client;
        client.Open(camera, Route::Relay);
        bothFailed.arrive_and_wait();
        return CTransUnitMgr::LastError();
    };
    auto other = std::async(std::launch::async, fail, 5409);
    EXPECT_EQ(fail(5410), 5410);
    EXPECT_EQ(other.get(), 5409);
}

TEST(RelayUnit, HandsTheStartBlockToTheClient)
{
    const TestCamera camera({.recordings = {{"20240105T100000Z", "20240105T100001Z"}}});
    Client download;
    download.relay = {.kind = RelayStreamKind::Download,
                      .channel = 1,
                      .channelText = "gate",
                      .encrypt = 1,
                      .keyVersion = 2,
                      .streamTag = "NULL",
                      .proxyCount = 1};
    CopyText(download.relay.publicKey, Base64Encode("server key"));
    ASSERT_EQ(download.Open(camera, Route::Relay, {"20240105T100000Z", "20240105T100001Z"}), 0);
    EXPECT_THAT(
        camera.Last(Route::Relay).arguments,
        IsSupersetOf({Pair("kind", "download"), Pair("channel", "gate"), Pair("publicKey", "server key"),
                      Pair("keyVersion", "2"), Pair("streamTag", "NULL"), Pair("token", "token-0001")}));
    // The camera has no proxy, so the relay server took over.
    EXPECT_THAT(camera.Attempts(), ElementsAre(Route::Proxy, Route::Relay));
    const auto report = CTransUnitMgr::GetInstance().GetReport(download.RelayId());
    EXPECT_EQ(report->proxyResult, QUENTA_ERROR_PROXY_REFUSED);
    EXPECT_EQ(report->vtduResult, 0);
    ASSERT_NE(report->streamKey, nullptr);
    const std::string streamKey = report->streamKey;
    EXPECT_THAT(streamKey, SizeIs(32));

    Client live;
    live.relay = {.streamType = 2, .channel = 4, .encrypt = 1, .publicKey = "not Base64!"};
    ASSERT_EQ(live.Open(camera, Route::Relay), 0);
    EXPECT_THAT(camera.Last(Route::Relay).arguments,
                AllOf(IsSupersetOf({Pair("channel", "4"), Pair("streamType", "2")}),
                      Not(Contains(Key("publicKey")))));
    // Each stream has a key of its own.
    EXPECT_STRNE(CTransUnitMgr::GetInstance().GetReport(live.RelayId())->streamKey, streamKey.c_str());
}

TEST(CloudAccessUnit, HandsOutHandlesBelowTheRelaysUntilTheyRunOut)
{
    constexpr int kLimit = CTransUnitMgr::kSessionIdLimit;
    std::set<int> handles;
    for (int opened = 0; opened < kLimit; ++opened)
        handles.insert(Corva().CreateSession(nullptr, nullptr, nullptr));
    ASSERT_EQ(handles.size(), size_t{kLimit});
    EXPECT_GE(*handles.begin(), 0);
    EXPECT_LT(*handles.rbegin(), kLimit);

    EXPECT_EQ(Corva().CreateSession(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_BASE_CAS + int{CORVA_ERROR_NO_RESOURCE});
    EXPECT_THAT(GetSDKLastErrorMsg(),
                StartsWith("In function CCorvaUnitMgr::CreateSession, iErrorNo = 10045"));

    Corva().DestroySession(*handles.rbegin());
    const int again = Corva().CreateSession(nullptr, nullptr, nullptr);
    EXPECT_EQ(again, *handles.rbegin());
    handles.erase(again);
    EXPECT_EQ(Corva().DestroySession(again), 0);
    for (const int handle : handles)
        Corva().DestroySession(handle);
}

TEST(NetworkUnits, EachReportsALibraryThatIsMissing)
{
    const char* path = "/no/such/library.dll";
    CCorvaUnitMgr corva;
    EXPECT_FALSE(corva.LoadCorvaUnitLib(path));
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_LOAD_CAS);
    EXPECT_THAT(GetSDKLastErrorMsg(), HasSubstr("LoadCorvaUnitLib, Load libCorva failed, system error is"));
    EXPECT_FALSE(CTransUnitMgr().LoadTransUnitLibByVtdu_WQ(path));
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_LOAD_RELAY);

    CNatprobeUnitMgr stun;
    EXPECT_FALSE(stun.LoadNatprobeUnitLib(path));
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_LOAD_STUN);
    EXPECT_FALSE(stun.GetNATIP());
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_FUNCTION_MISSING);

    CVocraUnitMgr talk;
    EXPECT_FALSE(talk.LoadVocraUnitLib(path));
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_LOAD_TALK);
    EXPECT_EQ(talk.CreateTalk(), nullptr);
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_TALK_FUNCTION_MISSING);

    // A library without the start function is unloaded again.
    const std::string other = LibFolder() / "libhostmark.dll";
    EXPECT_FALSE(corva.LoadCorvaUnitLib(other.c_str()));
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_FUNCTION_MISSING);
    EXPECT_FALSE(stun.LoadNatprobeUnitLib(other.c_str()));
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_INIT_FUNCTION_MISSING);
    EXPECT_FALSE(talk.LoadVocraUnitLib(other.c_str()));
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_TALK_FUNCTION_MISSING);
}

TEST(StunUnit, FindsTheNatTypeAndThePublicAddress)
{
    cameras::TestServers servers;
    servers.SetClientNat(STUN_NAT_SYMMETRIC, "198.51.100.4");
    CNatprobeUnitMgr unit;
    ASSERT_TRUE(unit.LoadNatprobeUnitLib((LibFolder() / "libnatprobe.dll").c_str()));
    EXPECT_FALSE(unit.GetNATIP());
    int type = 0;
    EXPECT_EQ(unit.GetNATType("10.0.0.2", "192.0.2.1", 6002, "192.0.2.2", 6003, &type), 0);
    EXPECT_EQ(type, STUN_NAT_SYMMETRIC);
    EXPECT_EQ(unit.GetNATIP(), "198.51.100.4");

    char address[16]{};
    int port = 0;
    EXPECT_EQ(Corva().QueryInternetAddress("192.0.2.1", 6002, address, &port), 0);
    EXPECT_STREQ(address, "198.51.100.4");
    unit.UnloadNatprobeUnitLib();
}

TEST(Talk, TheCameraSendsBackWhatItHears)
{
    const uint8_t audio[] = {'l', 'a'};
    TestCamera camera;
    CVocraUnitMgr unit;
    ASSERT_TRUE(unit.LoadVocraUnitLib((LibFolder() / "vocra_lib.dll").c_str()));
    Client ear;
    std::atomic<int> message = 0;
    VocraTalk* talk = unit.CreateTalk();
    unit.SetDataCallBack(
        talk,
        [](const uint8_t* data, uint32_t length, void* user) {
            Client::OnData(0, user, CORVA_DATA_STREAM, data, length);
        },
        &ear);
    unit.SetMsgCallBack(
        talk, [](int code, void* user) { *static_cast<std::atomic<int>*>(user) = code; }, &message);
    const auto start = [&](const std::string& serial, const std::string& token) {
        int audioType = 2;
        const std::string url =
            "tts://192.0.2.1:1/talk?dev=" + serial + "&chann=1&authssn=" + token + "&cln=0";
        return unit.StartTalkEx(talk, url.c_str(), &audioType, 0, "uuid");
    };

    EXPECT_EQ(start("NOBODY", "token"), VOCRA_ERROR_OFFLINE);
    EXPECT_EQ(start(camera.Serial(), ""), VOCRA_ERROR_CREDENTIALS);
    ASSERT_EQ(start(camera.Serial(), "token"), 0);
    unit.InputAudioData(talk, audio, 2);
    unit.InputAudioData(talk, audio, 2);
    EXPECT_TRUE(Eventually([&] { return ear.Data() == "lala"; }));
    camera.Cut(Route::Talk);
    EXPECT_TRUE(Eventually([&] { return message == VOCRA_ERROR_CLOSED_BY_DEVICE; }));
    EXPECT_EQ(unit.StopTalk(talk), 0);
    EXPECT_EQ(unit.InputAudioData(talk, audio, 2), -1);
    unit.DestroyTalk(talk);
    unit.UnloadVocraUnitLib();

    // And over the cloud access channel.
    Client client;
    ASSERT_EQ(client.Open(camera, Route::Talk), 0);
    EXPECT_EQ(Corva().VoiceTalkInputData(client.Session(), audio, 2), 0);
    EXPECT_TRUE(Eventually([&] { return client.Data() == "la"; }));
    EXPECT_EQ(Corva().VoiceTalkStop(client.Session()), 0);
    // Audio that no talk takes comes back refused, and is no failure of the caller's.
    Fail(QV_ERROR_UNSUPPORTED, "stale");
    EXPECT_EQ(Corva().VoiceTalkInputData(client.Session(), audio, 2), -1);
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_UNSUPPORTED);
    EXPECT_EQ(GetSDKLastErrorMsg(), "stale");
}
