#include "core/Crypto.h"
#include "services/LoadedUnits.h"
#include "services/LocalConfig_V17.h"
#include "services/StreamKey.h"

#include <gmock/gmock.h>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using testing::HasSubstr;
using testing::Not;

// Runs the work in a child process, and kills that as it enters its nth system call.
// False when the work has ended before.
bool KillAtStep(int step, const std::function<void()>& work)
{
    const pid_t child = fork();
    if (child == 0)
    {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(EXIT_FAILURE);
        raise(SIGSTOP);
        work();
        _exit(EXIT_SUCCESS);
    }

    int status = 0;
    int stopsLeft = 2 * step + 1; // it also stops as it leaves each
    while (waitpid(child, &status, 0) == child && WIFSTOPPED(status))
    {
        if (stopsLeft-- > 0)
            ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
        else
            kill(child, SIGKILL);
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct KeyStore : WithLoadedUnits
{
    // As after a restart of the host.
    void Reopen()
    {
        store.emplace(settings);
        store->GetLocalConfig();
    }

    int Store(std::string key, const char* user = "alice")
    {
        return store->permanentKeyDispose("DOOR", DoubleMd5Text(key), key, user);
    }

    // What the store has under that key's digest, or else its result.
    std::string Find(const std::string& wanted, const char* user = "alice")
    {
        std::string key;
        const int result = store->permanentKeyDispose("DOOR", DoubleMd5Text(wanted), key, user);
        return result == 0 ? key : std::to_string(result);
    }

    std::string Password(std::string given, const char* user = "alice")
    {
        return store->GetLocalPwd_V16("OLD", user, given) == 0 ? given : "none";
    }

    std::string FileXml() const { return AESDecrypt(ReadFile(path), GetHDSign().value()); }

    const Settings settings{.userFolder = MakeTempFolder()};
    const std::filesystem::path path = settings.userFolder + "/localconfigV17.xml";
    std::optional<CLocalConfig_V17> store{std::in_place, settings};
};

TEST_F(KeyStore, KeepsEveryKeyThatADeviceHasHadApartForEachAccount)
{
    EXPECT_EQ(Store("first-key"), 0);
    EXPECT_EQ(Store("second-key"), 0);
    EXPECT_EQ(Store("key-of-bob", "bob"), 0);
    std::string wrong = "wrong-key";
    EXPECT_EQ(store->permanentKeyDispose("DOOR", DoubleMd5Text("third-key"), wrong, "alice"), -1);
    EXPECT_EQ(Store("first-key", ""), -2);

    Reopen();
    EXPECT_EQ(Find("first-key"), "first-key");
    EXPECT_EQ(Find("second-key"), "second-key");
    EXPECT_EQ(Find("key-of-bob", "bob"), "key-of-bob");
    for (const char* absent : {"key-of-bob", "third-key", "wrong-key"})
        EXPECT_EQ(Find(absent), "-1");
    EXPECT_EQ(Find("first-key", "carol"), "-3");

    // Even who can open the file learns neither a key nor a name.
    for (const char* secret : {"-key", "alice", "DOOR"})
        EXPECT_THAT(FileXml(), Not(HasSubstr(secret)));
}

// A file changes only in a system call, so these are all the moments that there are.
TEST_F(KeyStore, AProcessKilledAtAnyMomentOfASaveLeavesTheOldStoreOrTheNew)
{
    ASSERT_EQ(Store("old-key"), 0);
    const std::string oldFile = ReadFile(path);

    std::set<bool> outcomes;
    for (int step = 0; KillAtStep(step, [&] { Store("new-key"); }); ++step)
    {
        Reopen();
        ASSERT_EQ(Find("old-key"), "old-key") << "killed at step " << step;
        const bool replaced = ReadFile(path) != oldFile;
        ASSERT_EQ(Find("new-key"), replaced ? "new-key" : "-1") << "killed at step " << step;
        outcomes.insert(replaced);

        WriteFile(path, oldFile);
        Reopen();
    }
    EXPECT_EQ(outcomes.size(), 2U) << "the kills did not come both before and after the save";
}

TEST_F(KeyStore, WritesTheFormatThatOtherVersionsRead)
{
    Store("key");
    store->SetLocalPwd_V16("OLD", "alice", "password");
    store->HandleUserInfo("alice", true, true);

    const std::string name = Md5Text("alice");
    EXPECT_THAT(FileXml(),
                testing::MatchesRegex(
                    R"(<\?xml version="1.0" encoding="utf-8"\?><UserData><DevInfo><dev Serial=")" +
                    Md5Text("DOOR_alice") + R"(" SerialType="1" Name=")" + name + R"("><Key id=")" +
                    DoubleMd5Text("key") + R"(">[^<]+</Key></dev></DevInfo><DevInfoV16><devV16 Serial=")" +
                    Md5Text("OLD_alice") + R"(" SerialType="1" DevPwd="[^"]+" Name=")" + name +
                    R"("/></DevInfoV16><UserInfo><user Name=")" + name +
                    R"(" IsSave="true"/></UserInfo></UserData>)"));
}

TEST_F(KeyStore, TakesOverThePlainFileOfAnOlderVersion)
{
    const std::string owner = R"(" Name=")" + Md5Text("alice") + R"("/>)";
    WriteFile(path, R"(<DevInfo><dev Serial="DOOR" PermanentKey=")" + AESEncrypt("old-key", "alice") + owner +
                        R"(<dev Name="no serial"/></DevInfo><DevInfoV16><devV16 Serial="OLD" DevPwd=")" +
                        AESEncrypt("old-password", "alice") + owner + "</DevInfoV16>");
    Reopen();
    EXPECT_EQ(Find("old-key", "bob"), "-3");
    EXPECT_EQ(Password("", "bob"), "none");
    EXPECT_EQ(Find("old-key"), "old-key");
    EXPECT_EQ(Password(""), "old-password");

    Store("new-key");
    store->SetLocalPwd_V16("OLD", "alice", "new-password");
    EXPECT_THAT(FileXml(), Not(testing::ContainsRegex(R"re(Serial="(DOOR|OLD)")re")));
    Reopen();
    EXPECT_EQ(Find("old-key"), "old-key");
    EXPECT_EQ(Password(""), "new-password");
}

TEST_F(KeyStore, AnUnreadableFileChangesNothing)
{
    Store("key");
    for (const std::string& content :
         {std::string(), std::string("<UserData"), AESEncrypt("<UserData/>", "another machine")})
    {
        WriteFile(path, content);
        EXPECT_EQ(store->GetLocalConfig(), -1);
    }
    EXPECT_EQ(Find("key"), "key");
}

TEST_F(KeyStore, OnlyTheMarkerOrNothingAsksForTheStoredPassword)
{
    EXPECT_EQ(Password("typed"), "typed");
    EXPECT_EQ(Password(""), "none");
    EXPECT_EQ(store->SetLocalPwd_V16("OLD", "alice", "stored"), 0);
    EXPECT_EQ(Password("typed"), "typed");
    EXPECT_EQ(Password(settings.defaultPasswordMarker), "stored");
    EXPECT_EQ(Password("", "bob"), "none");
}

TEST_F(KeyStore, AnAccountThatDoesNotSaveLeavesNothingOnTheDisk)
{
    Store("key");
    Store("key-of-bob", "bob");
    EXPECT_EQ(store->HandleUserInfo("alice", false, /*set=*/false), -1);
    EXPECT_EQ(store->HandleUserInfo("alice", false, /*set=*/true), 0);
    EXPECT_EQ(Find("key"), "-3");
    store->SetLocalPwd_V16("OLD", "alice", "for this run");
    EXPECT_EQ(Password(""), "for this run");

    Reopen();
    EXPECT_EQ(Password(""), "none");
    EXPECT_EQ(store->HandleUserInfo("alice", true, /*set=*/false), 0);
    EXPECT_EQ(Find("key-of-bob", "bob"), "key-of-bob");
}

TEST_F(KeyStore, WithSavingOffOrNoFolderItWorksInMemory)
{
    store->SetSaveSwitch(false);
    EXPECT_EQ(store->SetLocalPwd_V16("OLD", "alice", "password"), 0);
    EXPECT_FALSE(std::filesystem::exists(path));

    store->SetSaveSwitch(true);
    std::filesystem::remove(settings.userFolder);
    EXPECT_EQ(store->SetLocalPwd_V16("OLD", "alice", "password"), -1);
    EXPECT_EQ(store->HandleUserInfo("alice", true, /*set=*/true), -2);
    EXPECT_EQ(Store("key"), 0) << "a right key plays whether or not it is saved";
    EXPECT_EQ(Find("key"), "key");
    EXPECT_EQ(Password(""), "password");
    EXPECT_FALSE(std::filesystem::exists(settings.userFolder));
}

TEST_F(KeyStore, ADeviceAndItsCloudFilesShareTheirKey)
{
    const std::string md5 = DoubleMd5Text("key");
    DevInfoV17 device{.Serial = "RECORDER",
                      .PermanentKeyMd5 = md5,
                      .PermanentKey = "key",
                      .UserName = "alice",
                      .ChannelSerial = "SHED"};
    ASSERT_EQ(ResolveDeviceKey(device), KeyResolution::Resolved);

    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"SHED_1_2", "OTHER", "key"}, {"", "SHED_20240105", "key"}, {"RECORDER_1", "SHED", ""}};
    for (const auto& [cameraId, fileId, key] : cases)
    {
        CloudPlayParam file{
            .fileId = fileId, .cameraId = cameraId, .permanentKeyMd5 = md5, .userName = "alice"};
        EXPECT_EQ(ResolveCloudKey(file, /*closeKeyAuth=*/1), KeyResolution::NotNeeded);
        EXPECT_EQ(ResolveCloudKey(file, 0), *key ? KeyResolution::Resolved : KeyResolution::Missing);
        EXPECT_EQ(file.permanentKey, key);
    }
}
} // namespace
