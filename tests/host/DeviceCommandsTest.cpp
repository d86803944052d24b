#include "host/Host.h"
#include "support/Waiting.h"

#include <corva.h>

namespace {
using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;

using Export = int (*)(const char* clientId, const char* parameterJson, const char* serverJson);

constexpr int kRefusal = int{QV_ERROR_CAS_6} - QV_ERROR_BASE_CAS; // is not sent again
constexpr char kServer[] = "192.0.2.20:6500";
constexpr char kLanAddress[] = "192.168.1.64:9010";

int GetLights(const char* clientId, const char* parameterJson, const char* serverJson)
{
    return QV_DevLightCfg(clientId, parameterJson, serverJson, /*set=*/false);
}

int SetLights(const char* clientId, const char* parameterJson, const char* serverJson)
{
    return QV_DevLightCfg(clientId, parameterJson, serverJson, /*set=*/true);
}

struct DeviceCommands : HostTest
{
    // The document also has the camera's serial and addresses.
    int Post(Export command, const std::string& parameters = "{}")
    {
        return command(host.ClientId(), DeviceJson(camera, parameters).c_str(), ServerJson().c_str());
    }

    // "@" stands for the camera's serial.
    std::string Named(std::string text) const
    {
        const size_t at = text.find('@');
        return at == text.npos ? text : text.replace(at, 1, camera.Serial());
    }
};

struct Command
{
    const char* name;
    Export post;
    const char* parameters;
    Call call;
    std::map<std::string, std::string> received;
    int done;
    int failed;
    const char* label = "@";
    const char* doneText = label;
    const char* failedText = label;
    int refused = failed;
};

const Command kCommands[] = {
    {"Defence",
     QV_DevDefence_V17,
     R"({"DefenseType": "fifteen-letters", "DefenseStatus": 2, "DefenseActor": "APP", "Channel": 3})",
     Call::Defence,
     {{"type", "fifteen-letters"}, {"status", "2"}, {"actor", "APP"}, {"channel", "3"}},
     23,
     24,
     "@-3-fifteen-letters",
     "@-3-fifteen-letters",
     "{\"ErrorId\":10006,\"SerialChannel\":\"@-3-fifteen-letters\"}\n"},
    {"Upgrade", QV_DevUpgrade_V17, R"({"Channel": "2"})", Call::Upgrade, {{"channel", "0"}}, 36, 37},
    {"Format",
     QV_FormatDisk_V17,
     R"({"DiskNo": 1})",
     Call::Format,
     {{"disk", "1"}},
     25,
     26,
     "@",
     "@",
     "",
     32},
    {"AlarmSound",
     QV_SetAlarmSound,
     R"({"Enable": 1, "SoundType": 2})",
     Call::AlarmSound,
     {{"enable", "1"}, {"soundType", "2"}},
     38,
     39},
    {"GetLight",
     GetLights,
     "{}",
     Call::QueryLight,
     {},
     40,
     41,
     "@",
     "{\n   \"LightCfg\" : null,\n   \"Serial\" : \"@\"\n}\n"},
    {"SetLight",
     SetLights,
     R"({"LightCfg": [{"Index": 1, "Light": 7}]})",
     Call::SetLight,
     {{"count", "1"}},
     42,
     43},
    {"Ptz",
     QV_PTZCtrl,
     R"({"Channel": 2, "Command": "LEFT", "Action": "START", "Speed": 5})",
     Call::Ptz,
     {{"command", "LEFT"}, {"action", "START"}, {"channel", "2"}, {"speed", "5"}},
     46,
     47,
     "@-2-LEFT-START"},
    {"Preset",
     QV_PTZPresetCtrl,
     R"({"Channel": 2, "Command": "GOTO", "Index": 9})",
     Call::Preset,
     {{"command", "GOTO"}, {"channel", "2"}, {"index", "9"}},
     48,
     49,
     "@-2-GOTO-9"},
    {"Display",
     QV_DisplayCtrl,
     R"({"Channel": 4, "Command": "MIRROR"})",
     Call::Display,
     {{"command", "MIRROR"}, {"channel", "4"}},
     51,
     52,
     "@-4-MIRROR"},
    {"Switch",
     QV_SetSwitchEnable,
     R"({"Channel": 2, "Enable": 1, "OperateType": 7})",
     Call::Switch,
     {{"channel", "2"}, {"enable", "1"}, {"operateType", "7"}},
     53,
     54,
     "@",
     "",
     ""},
};

struct EachCommand : DeviceCommands, testing::WithParamInterface<Command>
{};

TEST_P(EachCommand, ReachesTheCameraAndReportsItsFailureAndItsSuccess)
{
    const Command& command = GetParam();
    camera.FailNext(command.call, kRefusal);
    const int first = Post(command.post, command.parameters);
    const int second = Post(command.post, command.parameters);
    EXPECT_EQ(second, first + 1);

    const Message failure = host.Await(command.refused, first);
    EXPECT_EQ(failure.error, QV_ERROR_CAS_6);
    EXPECT_EQ(failure.text, Named(command.failedText));
    const Message report = host.Await(QV_MSG_COMMAND_ERROR_REPORT, first);
    EXPECT_EQ(report.error, QV_ERROR_CAS_6);
    Json::Value expected = JsonOf(R"({"ServerIp": "192.0.2.20", "ServerPort": 6500, "ErrorCode": 10006,
                                      "SubError": 0, "SSLError": 0, "SysError": 0})");
    expected["OperEventId"] = command.failed;
    expected["DevSerial"] = Named(command.label);
    EXPECT_EQ(report.AsJson(), expected);

    const Message success = host.Await(command.done, second);
    EXPECT_EQ(success.error, 0);
    EXPECT_EQ(success.text, Named(command.doneText));

    const cameras::Request request = camera.Last(command.call);
    EXPECT_THAT(request.arguments, IsSupersetOf(command.received));
    EXPECT_EQ(request["clientId"], host.ClientId());
    EXPECT_EQ(request["server"], kServer);
    EXPECT_EQ(request["operationCode"], command.call == Call::Ptz ? "" : camera.OperationCode());
    EXPECT_EQ(camera.Count(command.call), 2);
    host.Finish();
    EXPECT_EQ(host.Types(first).size() + host.Types(second).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(, EachCommand, testing::ValuesIn(kCommands),
                         [](const auto& info) { return info.param.name; });

TEST_F(DeviceCommands, ABadDocumentFailsWithoutARequestOrAReport)
{
    const std::string server = ServerJson();
    const struct
    {
        Export post;
        int failed;
        std::string parameters;
        std::string server;
    } cases[] = {
        {QV_DevUpgrade_V17, 37, DeviceJson(camera), "{"},
        {QV_DevUpgrade_V17, 37, "", server},
        {QV_DevUpgrade_V17, 37, "[]", server},
        {QV_DevUpgrade_V17, 37, R"({"Serial": ")" + std::string(128, 's') + "\"}", server},
        {QV_FormatDisk_V17, 26, DeviceJson(camera, R"({"DiskNo": -1})"), server},
        {QV_DevDefence_V17, 24, DeviceJson(camera, R"({"Channel": "1"})"), server},
        {QV_DevDefence_V17, 24, DeviceJson(camera, R"({"DefenseActor": "USER"})"), server},
        {QV_PTZCtrl, 47, DeviceJson(camera, R"({"Action": "sixteen--letters"})"), server},
        {QV_DisplayCtrl, 52, DeviceJson(camera, R"({"Command": 1})"), server},
        {SetLights, 43, DeviceJson(camera, R"({"LightCfg": [{"Index": "1"}]})"), server},
        {QV_SetSwitchEnable, 54, DeviceJson(camera, R"({"InnerIP": 1})"), server},
    };
    for (const auto& bad : cases)
    {
        SCOPED_TRACE(bad.parameters);
        const Message failure =
            host.Await(bad.failed, bad.post(host.ClientId(), bad.parameters.c_str(), bad.server.c_str()));
        EXPECT_EQ(failure.error, QV_ERROR_JSON_PARSE);
        EXPECT_EQ(failure.text, "");
    }
    host.Finish();
    EXPECT_THAT(host.Received(QV_MSG_COMMAND_ERROR_REPORT), IsEmpty());
    EXPECT_EQ(camera.Count(Call::OperationCode), 0);
}

TEST_F(DeviceCommands, WithoutAnOperationCodeNothingIsSent)
{
    camera.FailNext(Call::OperationCode, CORVA_ERROR_USER_RIGHTS);
    const int id = Post(QV_FormatDisk_V17);
    EXPECT_EQ(host.Await(QV_MSG_FORMAT_FAILED, id).text, camera.Serial());
    EXPECT_EQ(host.Await(QV_MSG_COMMAND_ERROR_REPORT, id).error, QV_ERROR_CAS_USER_RIGHTS);
    EXPECT_EQ(camera.Count(Call::Format), 0);

    // "null" is a document, of a device without a serial.
    const int unnamed = QV_SetAlarmSound(host.ClientId(), "null", ServerJson().c_str());
    EXPECT_EQ(host.Await(QV_MSG_ALARM_SOUND_FAILED, unnamed).error, QV_ERROR_OPERATION_CODE_ARGUMENT);
    EXPECT_EQ(host.Await(QV_MSG_COMMAND_ERROR_REPORT, unnamed).AsJson()["DevSerial"], "");

    // The server's name is resolved by the command, so the host's thread keeps its last error.
    const std::string unknownServer = ServerJson(R"({"casIP": "no..host"})");
    ASSERT_EQ(QV_InitLib(nullptr), -1);
    const int unresolved =
        QV_DevUpgrade_V17(host.ClientId(), DeviceJson(camera).c_str(), unknownServer.c_str());
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_WRONG_ORDER);
    EXPECT_EQ(host.Await(QV_MSG_UPGRADE_FAILED, unresolved).error, QV_ERROR_OPERATION_CODE_ARGUMENT);
}

TEST_F(DeviceCommands, TwentyLightsAreWrittenAndReadAtMost)
{
    Json::Value document;
    for (int i = 0; i < 30; ++i)
    {
        document["LightCfg"][i]["Index"] = i;
        document["LightCfg"][i]["Light"] = 100 + i;
    }
    host.Await(QV_MSG_SET_LIGHT_DONE, Post(SetLights, document.toStyledString()));
    EXPECT_EQ(camera.Lights().size(), 20);

    camera.SetLights({{40, 1}, {41, 1}});
    document["LightCfg"].resize(20);
    EXPECT_EQ(host.Await(QV_MSG_GET_LIGHT_DONE, Post(GetLights)).AsJson()["LightCfg"], document["LightCfg"]);
}

TEST_F(DeviceCommands, PresetsAndSwitchesGoToADeviceInTheLanAndFallBackToTheServer)
{
    camera.SetRoutes({Route::Direct});
    const auto serversOf = [&](Call call) {
        std::vector<std::string> names;
        for (const cameras::Request& request : camera.Requests(call))
            names.push_back(request["server"] + (request["viaServer"] == "1" ? " passed on" : ""));
        return names;
    };
    const std::string passedOn = std::string(kServer) + " passed on";

    host.Await(QV_MSG_PRESET_DONE, Post(QV_PTZPresetCtrl));
    camera.FailNext(Call::Preset, kRefusal);
    host.Await(QV_MSG_PRESET_DONE, Post(QV_PTZPresetCtrl, R"({"Index": 4})"));
    host.Await(QV_MSG_PRESET_DONE, Post(QV_PTZPresetCtrl, R"({"InnerIP": 5})"));
    EXPECT_THAT(serversOf(Call::Preset), ElementsAre(kLanAddress, kLanAddress, passedOn));
    EXPECT_THAT(serversOf(Call::Ptz), ElementsAre(passedOn));
    EXPECT_EQ(camera.Last(Call::Ptz)["index"], "4");

    camera.FailNext(Call::Switch, kRefusal, 2);
    const Message report = host.Await(QV_MSG_COMMAND_ERROR_REPORT, Post(QV_SetSwitchEnable));
    EXPECT_EQ(report.AsJson()["ServerIp"], "192.0.2.20");
    EXPECT_THAT(serversOf(Call::Switch), ElementsAre(kLanAddress, passedOn));
}

TEST_F(DeviceCommands, AHandlerThatAlwaysPostsAgainDoesNotOutliveTheFinish)
{
    std::atomic<bool> finishing = false;
    std::atomic<int> refusal = 0;
    host.OnMessage([&](const Message&) {
        finishing = true;
        if (Eventually([&] { return Post(QV_PTZCtrl) < 0; }))
            refusal = QV_GetLastError();
    });
    Post(QV_PTZCtrl);
    ASSERT_TRUE(Eventually([&] { return finishing.load(); }));
    host.Finish();
    EXPECT_EQ(refusal, QV_ERROR_NO_RESOURCE);

    host.OnMessage({});
    host.Start();
    host.Await(QV_MSG_PTZ_DONE, Post(QV_PTZCtrl));
}

struct Format : DeviceCommands
{
    int Begin(const std::string& parameters = "{}")
    {
        return host.Await(QV_MSG_FORMAT_STARTED, Post(QV_FormatDisk_V17, parameters)).session;
    }

    int Progress() const { return QV_GetFormatProgress_V17(camera.Serial().c_str()); }

    bool Reaches(int progress) const
    {
        return JumpUntil(100ms, [&] { return Progress() == progress; });
    }

    // The error of the failure and its report. Afterwards the camera is polled no more.
    int AwaitFailure(int id)
    {
        const Message failure = host.AwaitJumping(200ms, QV_MSG_FORMAT_FAILED, id);
        const Json::Value report = host.Await(QV_MSG_COMMAND_ERROR_REPORT, id).AsJson();
        EXPECT_EQ(report["ErrorCode"], failure.error);
        EXPECT_EQ(report["OperEventId"], QV_MSG_FORMAT_FAILED);
        EXPECT_EQ(report["DevSerial"], camera.Serial());

        const int polls = camera.Count(Call::StorageStatus);
        const cameras::TestCamera other;
        QV_FormatDisk_V17(host.ClientId(), DeviceJson(other).c_str(), ServerJson().c_str());
        EXPECT_TRUE(
            JumpUntil(200ms, [&] { return QV_GetFormatProgress_V17(other.Serial().c_str()) == 100; }));
        EXPECT_EQ(camera.Count(Call::StorageStatus), polls);
        EXPECT_EQ(host.Received(QV_MSG_FORMAT_FAILED, id).size(), 1);
        return failure.error;
    }
};

TEST_F(Format, Reaches100ThroughLostPollsAndARestartAndCanBeRepeated)
{
    EXPECT_EQ(Progress(), -1);
    camera.FailNext(Call::StorageStatus, kRefusal, cameras::kAlways);
    const int id = Begin();
    EXPECT_EQ(Progress(), 0);
    ASSERT_TRUE(JumpUntil(500ms, [&] { return camera.Count(Call::StorageStatus) > 12; }));
    host.Finish();

    host.Start();
    camera.Heal(Call::StorageStatus);
    camera.ExpireCode();
    EXPECT_TRUE(Reaches(100));
    EXPECT_THAT(host.Types(id), ElementsAre(QV_MSG_FORMAT_STARTED));

    camera.FailNext(Call::StorageStatus, kRefusal, cameras::kAlways);
    Begin();
    EXPECT_EQ(Progress(), 0);
    camera.Heal(Call::StorageStatus);
    EXPECT_TRUE(Reaches(100));
}

TEST_F(Format, PollsWithTheWholeClientIdAndHeedsOnlyItsOwnDisk)
{
    const std::string clientId(200, 'c');
    QV_FormatDisk_V17(clientId.c_str(), DeviceJson(camera, R"({"DiskNo": 2})").c_str(), ServerJson().c_str());
    ASSERT_TRUE(JumpUntil(500ms, [&] { return camera.Count(Call::StorageStatus) > 5; }));
    EXPECT_EQ(camera.Last(Call::StorageStatus)["clientId"], clientId);
    EXPECT_EQ(Progress(), 0);
}

TEST_F(Format, IsGivenUpAfterFivePollsWithTheSameFault)
{
    camera.SetDiskState(CORVA_DISK_UNFORMATTED);
    EXPECT_EQ(AwaitFailure(Begin()), QV_ERROR_DISK_UNFORMATTED);
    EXPECT_EQ(camera.Count(Call::StorageStatus), 5);
}

TEST_F(Format, IsGivenUpAfterTenPollsWithChangingFaults)
{
    camera.OnRequest(Call::StorageStatus, [this, polls = std::make_shared<int>()] {
        camera.SetDiskState(++*polls % 2 ? CORVA_DISK_MEDIUM_ERROR : 7);
    });
    EXPECT_EQ(AwaitFailure(Begin()), QV_ERROR_DISK_ABNORMAL);
    EXPECT_EQ(camera.Count(Call::StorageStatus), 10);
}

TEST_F(Format, IsGivenUpAtOnceWhenTheDeviceOrItsDiskIsGone)
{
    camera.FailNext(Call::StorageStatus, CORVA_ERROR_OFFLINE);
    EXPECT_EQ(AwaitFailure(Begin()), QV_ERROR_DEVICE_UNAVAILABLE);

    camera.OnRequest(Call::StorageStatus, [this] { camera.RemoveDisk(); });
    EXPECT_EQ(AwaitFailure(Begin()), QV_ERROR_NO_DISK);
    EXPECT_EQ(camera.Count(Call::StorageStatus), 2);
}

TEST_F(Format, APollThatANewerFormatOvertakesLeavesThatOneAlone)
{
    WPX_Event overtaken;
    camera.SetDiskState(CORVA_DISK_NORMAL);
    camera.FailNext(Call::StorageStatus, CORVA_ERROR_OFFLINE);
    camera.OnRequest(Call::StorageStatus, [&] { overtaken.Wait(); });
    Begin();
    EXPECT_TRUE(JumpUntil(200ms, [&] { return camera.Count(Call::StorageStatus) == 1; }));
    Begin();
    overtaken.Set();

    EXPECT_TRUE(JumpUntil(200ms, [&] { return camera.Count(Call::StorageStatus) > 2; }));
    host.Finish();
    EXPECT_THAT(host.Received(QV_MSG_FORMAT_FAILED), IsEmpty());
}
} // namespace
