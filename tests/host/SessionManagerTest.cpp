// The slots, who destroys a session and when, and what the manager does before it hands a play on.
#include "host/Host.h"
#include "support/Folders.h"
#include "support/LogCapture.h"
#include "support/Waiting.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <future>

namespace {
using testing::ElementsAre;
using testing::IsEmpty;

struct SessionManager : HostTest
{
    // Keeps the session's data callback from returning, until `release` is set.
    void HoldDataCallback(const std::function<void()>& afterwards)
    {
        host.Stream().OnPacket([this, afterwards](const Packet&) {
            held.Set();
            release.Wait();
            afterwards();
        });
        ASSERT_TRUE(held.Wait(kPatience));
    }

    // The library may still use the events.
    void TearDown() override { host.Finish(); }

    WPX_Event held;
    WPX_Event release;
};

TEST_F(SessionManager, HandsOutTheLowestFreeIndexUntilAllAreTaken)
{
    for (int index = 0; index < QV_MAX_SESSIONS; ++index)
        ASSERT_EQ(QV_AllocSession(), index);
    const int error = QV_GetLastError();
    EXPECT_EQ(QV_AllocSession(), -1);
    EXPECT_EQ(QV_GetLastError(), error);

    host.Free(700);
    host.Free(3);
    EXPECT_EQ(QV_AllocSession(), 3);
    EXPECT_EQ(QV_AllocSession(), 700);
}

TEST_F(SessionManager, AFreeWaitsForTheDataCallbackWithoutStallingAnyoneElse)
{
    const int session = host.Session();
    const int other = host.NewSession();
    const Packets& stream = host.Stream();
    host.PlayAndAwait(camera);
    std::atomic<bool> callbackDone = false;
    HoldDataCallback([&] {
        EXPECT_EQ(QV_SetSessionId(other, "used from a callback"), 0);
        callbackDone = true;
    });

    auto freeing =
        std::async(std::launch::async, [&] { return QV_FreeSession(session) == 0 && callbackDone; });
    EXPECT_TRUE(Eventually([&] { return QV_GetScale(session) < 0; }));
    const size_t packets = stream.All().size();
    EXPECT_EQ(QV_AllocSession(), session);
    host.PlayAndAwait(camera, {.session = other});

    release.Set();
    EXPECT_TRUE(freeing.get());
    EXPECT_EQ(stream.All().size(), packets);
    EXPECT_EQ(camera.Links(Route::Relay), 1);
    EXPECT_EQ(QV_GetScale(session), 1) << "the old session took the new one's slot with it";
}

TEST_F(SessionManager, ADataCallbackMayFreeItsOwnSession)
{
    const int session = host.Session();
    const Packets& stream = host.Stream();
    host.PlayAndAwait(camera);
    HoldDataCallback([&] { EXPECT_EQ(QV_FreeSession(session), 0); });
    const size_t packets = stream.All().size();

    release.Set();
    host.Await(QV_MSG_PLAY_STOPPED, session);
    EXPECT_EQ(camera.Links(Route::Relay), 0);
    EXPECT_EQ(stream.All().size(), packets);
}

TEST_F(SessionManager, ACallbackOnTheSessionsOwnThreadMayFreeIt)
{
    static int session;
    session = host.Session();
    QV_SetAuthenticationCallBack([](const char*, int, int, void*) { return QV_FreeSession(session); },
                                 nullptr);
    host.Play(camera, {.device = R"({"StreamAuthType": 1})"});
    host.Await(QV_MSG_DOWNLOAD_STOPPED, session);
    EXPECT_EQ(QV_GetScale(session), -1);
}

TEST_F(SessionManager, ASessionThatIsInUseOutlivesItsFreeButFallsSilent)
{
    const int session = host.Session();
    const int other = host.NewSession();
    const Packets& stream = host.Stream();
    host.PlayAndAwait(camera, {.window = kOffScreenWindow});
    host.PlayAndAwait(camera, {.session = other});
    const std::filesystem::path folder = MakeTempFolder();
    ASSERT_TRUE(Eventually([&] { return QV_JPEGCapture(session, (folder / "first.jpg").c_str()) == 0; }));

    // A snapshot into a full pipe stays in the session until the pipe is read. The pipe hangs up while it has
    // no writer, which tells when the snapshot has got that far.
    const std::string path = folder / "pipe";
    ASSERT_EQ(mkfifo(path.c_str(), S_IRWXU), 0);
    pollfd pipe{.fd = open(path.c_str(), O_RDONLY | O_NONBLOCK)};
    WriteFile(path, std::string(fcntl(pipe.fd, F_GETPIPE_SZ), ' '));
    auto call = std::async(std::launch::async, [&] { return QV_JPEGCapture(session, path.c_str()); });
    EXPECT_TRUE(Eventually([&] { return poll(&pipe, 1, 0) == 0; }));

    host.Free(session);
    const size_t packets = stream.All().size();
    host.Stream(other).AwaitMore(QV_DATA_STREAM, 3);
    EXPECT_EQ(stream.All().size(), packets);
    EXPECT_EQ(camera.Links(Route::Relay), 2);

    ReadFile(path);
    close(pipe.fd);
    EXPECT_EQ(call.get(), 0);
    EXPECT_EQ(camera.Links(Route::Relay), 1);
}

TEST_F(SessionManager, ADeviceThatAppearsInTheLanReachesTheManagersThreadAlsoAfterARestart)
{
    host.Finish();
    host.Start();
    const LogCapture log;
    camera.SetRoutes({Route::Direct});
    QV_CheckDeviceDirect(host.ClientId(), DeviceJson(camera).c_str(), ServerJson().c_str());
    EXPECT_TRUE(
        Eventually([&] { return log.Contains("hole punching enabled:0, serial:" + camera.Serial()); }));
}

TEST_F(SessionManager, MapsEachPlayTypeToItsBusinessType)
{
    static std::atomic<int> asked;
    const auto refuse = [](const char*, int, int businessType, void*) { return asked = businessType, -1; };
    QV_SetAuthenticationCallBack(refuse, nullptr);

    for (const auto& [playType, businessType] :
         {std::pair{0, 0}, {1, 1}, {2, 6}, {3, 6}, {4, 7}, {5, 5}, {-1, 6}})
    {
        host.Play(camera, {.type = playType,
                           .range = {"20240105T100000Z", "20240105T100100Z"},
                           .device = R"({"StreamAuthType": 1})"});
        EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_AUTH_FAILED);
        EXPECT_EQ(asked, businessType) << "play type " << playType;
        host.StopAndAwait();
    }
}

TEST_F(SessionManager, PlaysARecordOnTheSessionThatTheRecordNames)
{
    const int session = host.Session();
    PlayExInfo info{.session = session,
                    .streamType = QV_ROUTE_DIRECT,
                    .clientId = "client",
                    .InnerIP = "192.168.1.9",
                    .InnerCmdPort = 1,
                    .InnerStreamPort = 2,
                    .Channel = 3,
                    .casIP = "localhost",
                    .casPort = 4};
    snprintf(info.Serial, sizeof(info.Serial), "%s", camera.Serial().c_str());
    camera.SetRoutes({Route::Direct});

    ASSERT_EQ(QV_PlayEx(session + 1, nullptr, &info), 0);
    host.Await(QV_MSG_PLAY_STARTED, session);
    const cameras::Request request = camera.Last(Route::Direct);
    // A field left at 0 is 0, not the default of the description.
    EXPECT_THAT((std::array{request["clientId"], request["device"], request["channel"], request["server"],
                            request["streamType"]}),
                ElementsAre("client", "192.168.1.9:1:2", "3", "127.0.0.1:4", "0"));
}

TEST_F(SessionManager, ACoverRequestThatTheSessionFailsIsAlsoReportedByMessage)
{
    EXPECT_EQ(QV_GetlocalRecordCover(host.Session(), "not JSON"), -1);
    EXPECT_EQ(QV_GetlocalRecordCover(host.Session(), R"({"Serial": "NO-SUCH-CAMERA"})"), -1);
    const int error = QV_GetLastError();
    host.Finish();
    EXPECT_THAT(host.Received(QV_MSG_COVER_FAILED), ElementsAre(testing::Field(&Message::error, error)));
}

struct EncryptedDevice : HostTest
{
    EncryptedDevice() : HostTest({.key = "k3y-of-the-shed"}) {}
};

TEST_F(EncryptedDevice, DoesNotPlayWithoutAKeyThatMatches)
{
    for (const char* device :
         {R"({"PermanentKeyMd5": null})", R"({"PermanentKey": "wrong"})", R"({"PermanentKey": null})"})
    {
        EXPECT_EQ(host.Play(camera, {.device = device}), 0);
        EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_NO_DEVICE_KEY);
    }
    host.Finish();
    EXPECT_THAT(host.Received(QV_MSG_PLAY_PROGRESS), IsEmpty());
    EXPECT_THAT(host.Received(QV_MSG_KEY_RESOLVED), IsEmpty());
}

TEST_F(EncryptedDevice, NeedsItsKeyOnlyOnceAndNeverLogsIt)
{
    const LogCapture log;
    for (const char* device :
         {"{}", R"({"PermanentKey": null})", R"({"PermanentKeyMd5": null, "CloseKeyAuth": 1})"})
    {
        host.PlayAndAwait(camera, {.device = device});
        host.StopAndAwait();
    }
    host.Finish();
    EXPECT_EQ(host.Received(QV_MSG_KEY_RESOLVED).size(), 2U);
    for (const std::string& secret :
         {camera.Key(), KeyMd5(camera.Key()), std::string(host.ClientId()), std::string(kUserName)})
        EXPECT_FALSE(log.Contains(secret)) << secret;
}
} // namespace
