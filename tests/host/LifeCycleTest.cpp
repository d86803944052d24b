#include "host/Host.h"
#include "support/Folders.h"
#include "support/Waiting.h"

#include <thread>

namespace {
using cameras::TestServers;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kStunServers = R"(<ServerInfo><Server type="STUN" ip="192.0.2.30" port="6002"/>
    <Server type="STUN" ip="192.0.2.31" port="6002"/></ServerInfo>)";

// A start and a finish as a callback would try them: the results, each with its last error.
std::vector<int> TryStartAndFinish()
{
    const int started = QV_InitLib(nullptr);
    const int startError = QV_GetLastError();
    const int finished = QV_FiniLib();
    return {started, startError, finished, QV_GetLastError()};
}

// Leaves a session, the device checks, the NAT detection and the message pool at work.
void StartBackgroundWork(Host& host, const cameras::TestCamera& camera)
{
    host.Session();
    QV_SetSpecialInfo(kStunServers, QV_SPECIAL_INFO_SERVERS);
    QV_CheckDeviceDirect(host.ClientId(), DeviceJson(camera).c_str(), ServerJson().c_str());
}

// Asks for everything that runs on threads of its own while the library does not run. The work that has a
// result of its own is refused.
void AskForBackgroundWork(const cameras::TestCamera& camera)
{
    const std::string device = DeviceJson(camera);
    const std::string server = ServerJson();
    const std::string registration = R"({"deviceInfoArray": [{"DevSerial": ")" + camera.Serial() +
                                     R"(", "ClientSession": "client", "CasIp": "192.0.2.20",
        "LocalIP": "192.168.1.64", "LocalCmdPort": 9010}]})";
    EXPECT_EQ(QV_SetSpecialInfo(kStunServers, QV_SPECIAL_INFO_SERVERS), 0);
    EXPECT_EQ(QV_CheckAllDeviceNetInfo(registration.c_str()), 0);
    QV_CheckDeviceDirect("client", device.c_str(), server.c_str());

    const std::string file = MakeTempFolder() / "file";
    const std::string cloud = CloudServerJson();
    const std::function<int()> refused[] = {
        [] { return QV_AllocSession(); },
        [&] { return QV_StartDownload("http://127.0.0.1:9/file", nullptr, file.c_str(), nullptr); },
        [&] { return QV_StartCloudDownload(cloud.c_str(), "{}"); },
        [&] { return QV_StartCloudUpload(cloud.c_str(), "{}", "data", 4); },
        [&] { return QV_StartVoiceTalk_V17(0, "client", device.c_str(), server.c_str()); },
        [&] { return QV_PTZCtrl("client", device.c_str(), server.c_str()); },
        [&] { return QV_GetFormatProgress_V17(camera.Serial().c_str()); },
        [] { return QV_SetDevDefense("KestraConfig://127.0.0.1:9:owner:pw:4711:cmd", "Global", 1, nullptr); },
    };
    for (size_t index = 0; index < std::size(refused); ++index)
        EXPECT_EQ(refused[index](), -1) << "call " << index;
}

TEST(LifeCycle, NothingRunsBeforeTheStartOrAfterTheFinishAndTheChecksWaitForTheStart)
{
    InFreshProcess([] {
        setenv("USERPROFILE", MakeTempFolder().c_str(), 1); // so that the key store has no folder to save in
        const cameras::TestCamera camera;
        const int threads = ThreadCount();
        AskForBackgroundWork(camera);
        EXPECT_EQ(ThreadCount(), threads);
        EXPECT_EQ(camera.Count(Call::BasicInfo), 0);
        EXPECT_EQ(QV_SetP2PV3ConfigInfo("null"), 0);
        EXPECT_EQ(QV_GetLastError(), QV_ERROR_FUNCTION_MISSING);

        // The machine-signature library is not loaded yet, which a change of the key store reports.
        QV_Stop(QV_MAX_SESSIONS);
        EXPECT_EQ(QV_HandleUserInfo(kUserName, true, QV_USER_INFO_SET), -2);
        EXPECT_EQ(QV_GetLastError(), QV_ERROR_FUNCTION_MISSING);

        Host host;
        const Message natReport = host.Await(QV_MSG_NAT_REPORT);
        EXPECT_EQ(natReport.session, 0);
        EXPECT_EQ(natReport.error, 0);
        EXPECT_TRUE(camera.Await(Call::BasicInfo)) << "the registered device was not checked";
        host.Finish();

        const int threadsAfterwards = ThreadCount();
        AskForBackgroundWork(camera);
        EXPECT_EQ(ThreadCount(), threadsAfterwards);

        // From the finish to the next start no code is kept, not even that of a failure.
        EXPECT_EQ(QV_SetP2PV3ConfigInfo(nullptr), -1);
        EXPECT_EQ(QV_SetP2PV3ConfigInfo("null"), 0);
        EXPECT_EQ(QV_GetLastError(), QV_ERROR_NONE);
    });
}

TEST(LifeCycle, StartsAndFinishesAgainAndAgainWithNewKeys)
{
    EXPECT_EQ(QV_FiniLib(), -1);
    EXPECT_EQ(QV_FiniTRVSLib(), 0);

    std::string lastKey;
    for (int run = 0; run < 3; ++run)
    {
        Host host;
        EXPECT_EQ(QV_GetLastError(), QV_ERROR_NONE) << "a sibling library did not load";
        EXPECT_EQ(QV_InitLib(nullptr), -1);
        EXPECT_EQ(QV_GetLastError(), QV_ERROR_WRONG_ORDER);
        EXPECT_EQ(host.Session(), 0) << "the last run's session is still there";
        host.StopAndAwait();

        const std::string key = TestServers::Setting("relayPublicKey");
        EXPECT_NE(key, std::exchange(lastKey, key));
        EXPECT_EQ(TestServers::Setting("corvaPublicKey"), key);
        EXPECT_EQ(TestServers::Setting("relayResponseDelay"), "15000");
    }
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_NONE);
}

TEST(LifeCycle, WorksWithNoSiblingLibraryPresent)
{
    const cameras::TestCamera camera;
    const std::string emptyFolder = MakeTempFolder();
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(QV_InitLib(emptyFolder.c_str()), 0);
        EXPECT_EQ(QV_GetLastError(), QV_ERROR_LOAD_HOSTMARK);
        char identity[QV_HDSIGN_SIZE];
        EXPECT_EQ(QV_GetHDSign(identity), -1);
        EXPECT_EQ(QV_GetLastError(), QV_ERROR_FUNCTION_MISSING);
        EXPECT_EQ(QV_CheckDeviceDirect("client", DeviceJson(camera).c_str(), ServerJson().c_str()), 0);
        EXPECT_EQ(QV_SetSpecialInfo(kStunServers, QV_SPECIAL_INFO_SERVERS), 0);
        EXPECT_EQ(QV_AllocSession(), 0);
        ASSERT_EQ(QV_FiniLib(), 0);
    }
}

TEST(LifeCycle, FinishingLeavesNoThreadEvenWhenTheHandlerStartsMore)
{
    const cameras::TestCamera camera;
    Host host;
    host.Finish(); // the sanitizers start a thread of their own with our first
    const int threads = ThreadCount();

    host.Start();
    StartBackgroundWork(host, camera);
    std::atomic<int> lateSession = 0;
    host.OnMessage([&](const Message& message) {
        if (message.type != QV_MSG_PLAY_STOPPED)
            return;
        lateSession = QV_AllocSession();
        QV_CheckDeviceDirect(host.ClientId(), DeviceJson(camera).c_str(), ServerJson().c_str());
    });
    EXPECT_EQ(QV_FiniLib(), 0);

    EXPECT_EQ(lateSession, -1);
    EXPECT_TRUE(Eventually([&] { return ThreadCount() <= threads; }));
    host.OnMessage({});
    host.Start();
}

TEST(LifeCycle, AHandlerCannotStartATransferDuringTheFinish)
{
    Host host;
    host.Session();
    std::atomic<bool> tried = false;
    host.OnMessage([&](const Message& message) {
        if (message.type != QV_MSG_PLAY_STOPPED)
            return;
        EXPECT_EQ(QV_StartDownload("http://", nullptr, "file", nullptr), -1);
        EXPECT_EQ(QV_StartCloudDownload(CloudServerJson().c_str(), "{}"), -1);
        EXPECT_EQ(QV_StartCloudUpload(CloudServerJson().c_str(), "{}", "data", 4), -1);
        EXPECT_EQ(QV_GetLastError(), QV_ERROR_NO_RESOURCE);
        tried = true;
    });
    host.Finish();
    EXPECT_TRUE(tried);
}

TEST(LifeCycle, ACallbackIsRefusedTheStartAndTheFinish)
{
    const TestServers servers;
    const cameras::TestCamera camera;
    Host host;
    std::mutex lock;
    std::vector<std::vector<int>> tries;
    const auto tryOnce = [&, tried = std::make_shared<std::atomic<int>>(0)](int from) {
        if ((tried->fetch_or(from) & from) == 0)
        {
            std::vector<int> results = TryStartAndFinish();
            const std::lock_guard guard(lock);
            tries.push_back(std::move(results));
        }
    };
    host.OnMessage([&](const Message& message) {
        if (message.type == QV_MSG_PLAY_STARTED)
            tryOnce(1);
    });
    host.Stream().OnPacket([&](const Packet&) { tryOnce(2); });

    host.PlayAndAwait(camera);
    ASSERT_TRUE(Eventually([&] {
        const std::lock_guard guard(lock);
        return tries.size() == 2;
    }));
    const std::vector<int> refused{-1, QV_ERROR_WRONG_ORDER, -1, QV_ERROR_WRONG_ORDER};
    EXPECT_THAT(tries, ElementsAre(refused, refused));
    host.StopAndAwait();
    host.OnMessage({});
}

TEST(LifeCycle, StartsAndFinishesFromTwoThreadsAtOnceOneAfterTheOther)
{
    for (int round = 0; round < 10; ++round)
    {
        for (int (*const call)() : {+[] { return QV_InitLib(nullptr); }, &QV_FiniLib})
        {
            std::atomic<int> succeeded = 0;
            std::thread other([&] { succeeded += call() == 0; });
            succeeded += call() == 0;
            other.join();
            EXPECT_EQ(succeeded, 1) << "round " << round;
        }
    }
}

TEST(LifeCycle, AHostMayExitWithoutFinishing)
{
    // Such a host leaves threads unjoined, which is the point.
    const char* options = getenv("TSAN_OPTIONS");
    setenv("TSAN_OPTIONS", (std::string(options ? options : "") + " report_thread_leaks=0").c_str(), 1);
    InFreshProcess([] {
        static const auto& camera = *new cameras::TestCamera;
        static auto& host = *new Host;
        StartBackgroundWork(host, camera);
        host.Play(camera);
    });
}

TEST(LifeCycle, KeysSurviveARestartAndTheirFileGivesNothingAway)
{
    const std::string key = "k3y-of-the-door";
    InFreshProcess([&] {
        const Host host;
        char given[QV_SECRET_SIZE] = "k3y-of-the-door";
        EXPECT_EQ(QV_ProcDevCurrentKey_V17("DOOR00001", KeyMd5(key).c_str(), given, kUserName, true), 0);
        EXPECT_EQ(QV_SetDevPwd_V16("OLD000001", kUserName, "old-password"), 0);
    });

    Host host;
    char found[QV_SECRET_SIZE] = "";
    EXPECT_EQ(QV_ProcDevCurrentKey_V17("DOOR00001", KeyMd5(key).c_str(), found, "bob", true),
              QV_KEY_NO_RECORD);
    EXPECT_EQ(QV_ProcDevCurrentKey_V17("DOOR00001", KeyMd5(key).c_str(), found, kUserName, true), 0);
    EXPECT_EQ(found, key);
    char password[QV_SECRET_SIZE] = "";
    EXPECT_EQ(QV_GetDevPwd_V16("OLD000001", kUserName, password), 0);
    EXPECT_STREQ(password, "old-password");
    host.Finish();

    const std::filesystem::path path = Host::ProfileFolder() / "localconfigV17.xml";
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(path).permissions(), perms::owner_read | perms::owner_write);
    for (const char* secret : {key.c_str(), "old-password", kUserName, "<UserData>"})
    {
        EXPECT_THAT(ReadFile(path), Not(HasSubstr(secret)));
        EXPECT_THAT(ReadFile(LogFilePath()), Not(HasSubstr(secret)));
    }
}

TEST(LifeCycle, ASaveBeforeTheFirstStartLeavesTheFileAsItWasAndTheNextSaveWritesTheChange)
{
    // Each process of the test runs it from the start, so the folder has a name of its own.
    const std::string profile = HomeFolder() / "early-save";
    std::filesystem::create_directories(std::filesystem::path(profile) / Host::ProfileFolder().filename());
    const std::string key = "k3y-of-the-gate";
    InFreshProcess([&] {
        setenv("USERPROFILE", profile.c_str(), 1);
        const Host host;
        EXPECT_EQ(QV_SetDevPwd_V16("OLD000003", kUserName, "kept"), 0);
    });

    InFreshProcess([&] {
        setenv("USERPROFILE", profile.c_str(), 1);
        EXPECT_EQ(QV_SetDevPwd_V16("OLD000004", kUserName, "unsaved"), -1);
        EXPECT_EQ(QV_GetLastError(), QV_ERROR_FUNCTION_MISSING);
        EXPECT_EQ(QV_SetDevPwd_V16("OLD000003", kUserName, "replaced"), -1);
        char given[QV_SECRET_SIZE] = "k3y-of-the-gate";
        EXPECT_EQ(QV_ProcDevCurrentKey_V17("GATE00001", KeyMd5(key).c_str(), given, kUserName, true), 0);
        EXPECT_EQ(QV_HandleUserInfo("bob", true, QV_USER_INFO_SET), -2);
        char password[QV_SECRET_SIZE] = "";
        EXPECT_EQ(QV_GetDevPwd_V16("OLD000004", kUserName, password), 0);
        EXPECT_STREQ(password, "unsaved") << "a password that is not saved is still known";

        const Host host; // whose load of the file puts back what the file holds as well
        char kept[QV_SECRET_SIZE] = "";
        EXPECT_EQ(QV_GetDevPwd_V16("OLD000003", kUserName, kept), 0);
        EXPECT_STREQ(kept, "kept");
        EXPECT_EQ(QV_SetDevPwd_V16("OLD000005", kUserName, "later"), 0);
    });

    InFreshProcess([&] {
        setenv("USERPROFILE", profile.c_str(), 1);
        const Host host;
        char password[QV_SECRET_SIZE] = "";
        EXPECT_EQ(QV_GetDevPwd_V16("OLD000004", kUserName, password), 0);
        EXPECT_STREQ(password, "unsaved");
        char found[QV_SECRET_SIZE] = "";
        EXPECT_EQ(QV_ProcDevCurrentKey_V17("GATE00001", KeyMd5(key).c_str(), found, kUserName, true), 0);
        EXPECT_EQ(found, key);
        EXPECT_EQ(QV_HandleUserInfo("bob", false, QV_USER_INFO_QUERY), 1);
    });
}

TEST(LifeCycle, ASaveAfterTheFinishCanBeReadByTheNextStart)
{
    InFreshProcess([] {
        Host host;
        EXPECT_EQ(QV_SetDevPwd_V16("OLD000002", kUserName, "first"), 0);
        host.Finish();
        EXPECT_EQ(QV_SetDevPwd_V16("OLD000002", kUserName, "second"), 0);
    });

    const Host host;
    char password[QV_SECRET_SIZE] = "";
    EXPECT_EQ(QV_GetDevPwd_V16("OLD000002", kUserName, password), 0);
    EXPECT_STREQ(password, "second");
}
} // namespace
