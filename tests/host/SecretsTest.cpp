#include "host/RecordedPlay.h"
#include "support/Folders.h"
#include "support/LogCapture.h"
#include "support/OlderDevice.h"

#include <corva.h>

namespace {
using Texts = std::vector<std::string>;

const cameras::Recording kRecording = {At(0), At(2)};
const cameras::Recording kHour = {At(0), At(3600)};
const std::string kPassword = "password-3c9d";
const std::string kWrongKey = "wrong-key-e04b";
constexpr const char* kDeviceSecrets = R"({"Token": "device-token-61aa", "P2PLinkKey": "link-key-52bb",
    "ProxyPlayEncrypt": "proxy-key-43cc", "Ticket": "cover-ticket-34dd", "RelayIp": "192.0.2.50",
    "RelayPort": 7760, "useProxyVTDU": 1, "SupportECDH": "1,2,3", "P2PVer": 3, "V3Playback": true,
    "PublicKey": "a2V5", "StartTime": "2024-01-05 10:00:00", "EndTime": "2024-01-05 10:01:00",
    "Command": "UP", "Action": "START"})";
constexpr const char* kP2PKey =
    R"({"secret": {"data": "[113,57,88,107,51,119]", "saltIndex": 3, "version": 2}})";
constexpr const char* kServerInfo = R"(<ServerInfo><Server type="VTDU" ip="192.0.2.10" port="8554"/>
    <Server type="STUN" ip="192.0.2.30" port="6002"/><Server type="STUN" ip="192.0.2.31" port="6002"/>
    </ServerInfo>)";

// What the Base64 form of any text with the secret in it contains: one of these, by where the secret begins.
Texts Base64Forms(const std::string& secret)
{
    constexpr size_t kGroup = 4;
    Texts forms;
    for (const char* before : {"", "a", "ab"})
    {
        const std::string text = Credentials(before, secret);
        if (text.size() >= 4 * kGroup) // a shorter one could be there by chance
            forms.push_back(text.substr(kGroup, text.size() - 2 * kGroup));
    }
    return forms;
}

struct Secrets : testing::Test
{
    Secrets() { older.Answer("POST", "<Response><Status>200</Status></Response>"); }

    // Hands the documents to every function that reads such, and awaits nothing.
    void HandOut(const std::string& deviceText, const std::string& fileText)
    {
        const char* const client = host.ClientId();
        const char* const start = kRecording.start.c_str();
        const char* const stop = kRecording.stop.c_str();
        const int session = host.NewSession();
        QV_Play_V17(session, nullptr, client, QV_PLAY_LIVE, deviceText.c_str(), server.c_str(), start, stop,
                    0);
        QV_StartSearch_V17(session, client, QV_SEARCH_BY_TIME, deviceText.c_str(), server.c_str(), start,
                           stop);
        QV_GetlocalRecordCover(session, deviceText.c_str());
        QV_CheckDeviceDirect(client, deviceText.c_str(), server.c_str());
        QV_CheckAllDeviceNetInfo((R"({"deviceInfoArray": [)" + deviceText + "]}").c_str());
        QV_StartVoiceTalk_V17(0, client, deviceText.c_str(), server.c_str());
        QV_StopVoiceTalk_V17(0);
        QV_PTZCtrl(client, deviceText.c_str(), server.c_str());
        QV_SetNextRecordInfo(session, client, QV_RECORD_ON_DEVICE, deviceText.c_str(), server.c_str(), start,
                             stop);
        QV_SetNextRecordInfo(session, client, QV_RECORD_IN_CLOUD, fileText.c_str(), cloud.c_str(), start,
                             stop);
        QV_StartCloudReplay(host.NewSession(), nullptr, cloud.c_str(), fileText.c_str());
        QV_StartDownloadCloudFile_V17(host.NewSession(), cloud.c_str(), fileText.c_str());
        QV_StartCloudDownload(cloud.c_str(), fileText.c_str());
        QV_StartCloudUpload(cloud.c_str(), fileText.c_str(), "data", 4);
    }

    void PlayOnEveryRoute()
    {
        for (const int type : {QV_PLAY_LIVE, QV_PLAY_PLAYBACK, QV_PLAY_P2P_DOWNLOAD})
        {
            for (unsigned route = QV_ROUTE_AUTO; route <= QV_ROUTE_PRE_CONNECTION; ++route)
                PlayToAnOutcome(
                    {.type = type, .range = kRecording, .route = route, .device = kDeviceSecrets});
        }
        PlayToAnOutcome({.route = QV_ROUTE_RELAY}); // with a token from the callback
    }

    void PlayToAnOutcome(const PlayOptions& options)
    {
        const auto outcomes = [&] {
            return host.Received(QV_MSG_PLAY_STARTED).size() + host.Received(QV_MSG_PLAY_EXCEPTION).size();
        };
        const size_t before = outcomes();
        host.Play(camera, options);
        EXPECT_TRUE(JumpUntil(5ms, [&] { return outcomes() > before; }));
        host.StopAndAwait();
    }

    void RecordAndTransfer()
    {
        const int session = host.Session();
        const char* const start = kRecording.start.c_str();
        const char* const stop = kRecording.stop.c_str();
        QV_SetUserCacheDir(MakeTempFolder().c_str());
        host.PlayAndAwait(shown,
                          {.window = kOffScreenWindow, .type = QV_PLAY_CACHED_PLAYBACK, .range = kHour});
        host.Await(QV_MSG_PLAYBACK_REPORT, session);
        QV_SetNextRecordInfo(session, host.ClientId(), QV_RECORD_ON_DEVICE, device.c_str(), server.c_str(),
                             start, At(30).c_str());
        host.Await(QV_MSG_PLAYBACK_REPORT, session);
        QV_SetNextRecordInfo(session, host.ClientId(), QV_RECORD_IN_CLOUD, file.c_str(), cloud.c_str(), start,
                             At(60).c_str());
        host.Await(QV_MSG_PLAYBACK_REPORT, session);
        host.StopAndAwait();

        QV_StartCloudReplay(session, kOffScreenWindow, cloud.c_str(), CloudFileJson(shown, kHour).c_str());
        host.Await(QV_MSG_PLAY_STARTED, session);
        QV_StartSave(session, (MakeTempFolder() / "saved").c_str(), QV_PACK_PS);
        host.StopAndAwait();

        host.Await(QV_MSG_DOWNLOAD_ENDED, QV_StartCloudDownload(cloud.c_str(), file.c_str()));
        const int downloader = host.NewSession();
        QV_StartDownloadCloudFile_V17(downloader, cloud.c_str(), file.c_str());
        host.Await(QV_MSG_DOWNLOAD_ENDED, downloader);
        servers.SetUploadFolder(MakeTempFolder());
        host.AwaitJumping(10ms, QV_MSG_UPLOAD_DONE,
                          QV_StartCloudUpload(cloud.c_str(), file.c_str(), "data", 4));
        QV_StartSearch_V17(session, host.ClientId(), QV_SEARCH_BY_TIME, device.c_str(), server.c_str(), start,
                           stop);
        host.Await(QV_MSG_SEARCH_PAGE);
        EXPECT_EQ(QV_GetlocalRecordCover(session, device.c_str()), 0);
    }

    void TalkAndCommand()
    {
        QV_StartVoiceTalk_V17(0, host.ClientId(), device.c_str(), server.c_str());
        host.Await(QV_MSG_TALK_STARTED);
        QV_StopVoiceTalk_V17(0);
        secrets.push_back(camera.OperationCode());
        camera.ExpireCode();
        QV_DevUpgrade_V17(host.ClientId(), device.c_str(), server.c_str());
        host.AwaitJumping(5ms, QV_MSG_UPGRADE_DONE);
        QV_CheckIsInLanv17(host.ClientId(), camera.Serial().c_str(), "192.168.1.64", 9010, "192.0.2.20",
                           6500);
    }

    void UseOlderDevice(const std::string& password)
    {
        const std::string port = std::to_string(older.Port());
        const std::string account = "owner:" + password;
        const std::string auth = Credentials("owner", password);
        const std::string play =
            "://127.0.0.1:" + port + ":127.0.0.1:lan:" + port + ":3:4711:1:1:77:192.0.2.50:6800";
        const int session = host.NewSession();
        char text[256] = "";
        QV_SetDevPwd_V16("4711", "owner", password.c_str());
        QV_GetDevPwd_V16("4711", "owner", text);
        QV_CheckIsInLan("127.0.0.1", older.Port(), "owner", password.c_str(), "4711", 1000);
        for (const std::string& url :
             {"Kestra" + play + "?8000&owner&4711", "Efile" + play + "?8000&owner&4711",
              "rtsp://" + account + "@127.0.0.1:" + port + "/1",
              "http://" + account + "@127.0.0.1:" + port + "/file",
              "KestraConfig://127.0.0.1:" + port + ":" + account + ":4711:cmd", "KestraConfig://" + account,
              "fileSearch://192.0.2.20:6500:" + account + "/x://4711:1:0:" + At(0) + ":" + At(60),
              "fileSearch://" + account, older.Url("/file?token=url-token-25ee")})
        {
            for (const unsigned route : {QV_URL_ROUTE_DIRECT, QV_URL_ROUTE_RELAY, QV_URL_ROUTE_P2P})
            {
                if (QV_Play(session, url.c_str(), auth.c_str(), 0, nullptr, At(0).c_str(), At(60).c_str(),
                            url.starts_with("rtsp") ? nullptr : kServerInfo, route) == 0)
                    host.AwaitJumping(5ms, QV_MSG_PLAY_EXCEPTION, session);
                host.StopAndAwait(session);
            }
            QV_StartSearch(session, url.c_str(), auth.c_str());
            QV_GetDevConfigInfo(url.c_str(), auth.c_str(), text, sizeof(text));
            QV_SetDevConfigInfo(url.c_str(), auth.c_str(), account.c_str(), static_cast<int>(account.size()));
            QV_DeleteDevConfigInfo(url.c_str(), auth.c_str());
            QV_SetDevDefense(url.c_str(), "Global", 1, nullptr);
            QV_FormatDisk(url.c_str(), 0, nullptr);
            const int slot = QV_StartDownload(url.c_str(), auth.c_str(), (MakeTempFolder() / "file").c_str(),
                                              account.c_str());
            host.Await(QV_MSG_DOWNLOAD_FAILED, slot);
        }
        QV_StopSearch(session);
    }

    void FailEverywhere()
    {
        const std::string wrongKey = R"({"PermanentKey": ")" + kWrongKey + "\"}";
        HandOut(DeviceJson(camera, wrongKey), CloudFileJson(camera, kRecording, wrongKey));
        HandOut(device.substr(0, device.rfind('}')), file.substr(0, file.rfind('}')));
        HandOut("[" + device + "]", "[" + file + "]");
        HandOut(DeviceJson(camera, R"({"CloseKeyAuth": "no", "Serial": 1})"),
                CloudFileJson(camera, kRecording, R"({"FileId": 1})"));
        QV_SetP2PV3ConfigInfo((kP2PKey + std::string("]")).substr(1).c_str());

        for (const Route route : {Route::Relay, Route::Proxy, Route::Direct, Route::P2P, Route::PreConnected,
                                  Route::Cloud, Route::Talk, Route::Cover})
            camera.FailNext(route, CORVA_ERROR_CONNECT_REFUSED, cameras::kAlways);
        PlayOnEveryRoute();
        HandOut(device, file);
        camera.FailNext(Call::OperationCode, CORVA_ERROR_CONNECT_REFUSED, cameras::kAlways);
        secrets.push_back(camera.OperationCode());
        camera.ExpireCode();
        QV_DevUpgrade_V17(host.ClientId(), device.c_str(), server.c_str());
        host.AwaitJumping(5ms, QV_MSG_UPGRADE_FAILED);

        camera.Heal(Call::OperationCode);
        for (const bool set : {false, true})
        {
            camera.FailNext(set ? Call::SetLight : Call::QueryLight, CORVA_ERROR_CONNECT_REFUSED);
            QV_DevLightCfg(host.ClientId(), device.c_str(), server.c_str(), set);
            host.AwaitJumping(5ms, set ? QV_MSG_SET_LIGHT_FAILED : QV_MSG_GET_LIGHT_FAILED);
        }
    }

    const LogCapture log;
    cameras::TestServers servers;
    cameras::TestCamera camera{{.key = "stream-key-70ff",
                                .routes = {Route::Relay, Route::Proxy, Route::Direct, Route::P2P},
                                .recordings = {kRecording, {At(40), At(42)}},
                                .playbackPace = 0}};
    cameras::TestCamera shown{{.key = camera.Key(), .recordings = {kHour}}}; // its plays do not end
    OlderDevice older;
    Host host;

    const std::string device = DeviceJson(camera, kDeviceSecrets);
    const std::string server = ServerJson(R"({"ttsIP": "192.0.2.9", "ttsPort": 9664})");
    const std::string file = CloudFileJson(camera, kRecording);
    const std::string cloud = CloudServerJson();
    Texts secrets = {camera.Key(),
                     KeyMd5(camera.Key()),
                     kWrongKey,
                     kPassword,
                     std::string("owner:") + kFactoryPassword,
                     Credentials("owner", kFactoryPassword),
                     host.ClientId(),
                     "device-token-61aa",
                     "link-key-52bb",
                     "proxy-key-43cc",
                     "cover-ticket-34dd",
                     "url-token-25ee",
                     "cloud-session-5c1e",
                     "cloud-ticket-88d0",
                     "113,57,88,107,51,119",
                     "q9Xk3w"};
};

TEST_F(Secrets, NoneIsLoggedInFullByAnySubsystemWhetherItSucceedsOrFails)
{
    char identity[QV_HDSIGN_SIZE];
    ASSERT_EQ(QV_GetHDSign(identity), 0);
    secrets.push_back(JsonOf(identity)["HDSign"].asString());
    ASSERT_EQ(QV_SetP2PV3ConfigInfo(kP2PKey), 0);

    RecordAndTransfer();
    const auto link = host.PreConnect(camera, host.NewSession(), kDeviceSecrets);
    host.Await(QV_MSG_PRECONNECTION_REPORT);
    ASSERT_TRUE(JumpUntil(100ms, [&] { return IsReady(link); }));
    PlayOnEveryRoute();
    TalkAndCommand();
    UseOlderDevice(kFactoryPassword);
    UseOlderDevice(kPassword);
    FailEverywhere();
    host.Finish();

    for (const Route route : {Route::Relay, Route::Proxy, Route::Direct, Route::P2P, Route::PreConnected,
                              Route::Cloud, Route::Talk, Route::Cover})
        EXPECT_GT(camera.Count(route), 0) << "route " << static_cast<int>(route);
    for (const cameras::Request& request : camera.Requests(Route::Relay))
        secrets.push_back(request["token"]);
    std::erase(secrets, "");

    const std::string text = log.Text();
    EXPECT_TRUE(log.Contains("***"));
    for (const std::string& secret : std::set(secrets.begin(), secrets.end()))
    {
        Texts forms = Base64Forms(secret);
        forms.push_back(secret);
        for (const std::string& form : forms)
        {
            const size_t at = text.find(form);
            const size_t line = text.rfind('\n', at) + 1;
            EXPECT_EQ(at, text.npos) << secret << " in " << text.substr(line, text.find('\n', at) - line);
        }
    }
}
} // namespace
