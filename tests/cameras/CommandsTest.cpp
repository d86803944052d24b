#include "cameras/Client.h"
#include "support/LogCapture.h"

using namespace testing;

namespace {
int Cas(int error)
{
    return QV_ERROR_BASE_CAS + error;
}

int Send(Call call, OperationCodeInfo& code)
{
    switch (call)
    {
    case Call::Upgrade:
        return Corva().DevUpgrade(kClientId, kServer, code, 1);
    case Call::Display:
        return Corva().DisplayCrtl(kClientId, kServer, code, {});
    default:
        return Corva().SetSwitchEnable(kClientId, kServer, code, 1, 1, 0, true);
    }
}

// Takes a function out of the client for as long as it lives.
template <class Function>
class Without
{
public:
    explicit Without(Function& function) : m_function(function) { function.Set(nullptr); }
    ~Without() { m_function.Set(m_saved); }

private:
    Function& m_function;
    typename Function::Pointer m_saved = m_function.Get();
};
} // namespace

TEST(Commands, AreSentAgainAsTheirFormSays)
{
    // One command of each form: retried, sent again with a fresh code, sent once.
    constexpr Call kRetried = Call::Upgrade;
    constexpr Call kRefreshed = Call::Display;
    constexpr Call kOnce = Call::Switch;
    enum Twist
    {
        None,
        Expired,
        FetchFails,
        StoppedBefore,
        StoppedDuring,
        Missing
    };
    struct Case
    {
        const char* what;
        Call call;
        std::vector<int> failures;
        Twist twist;
        int sends;
        int fetches;
        int error;
    };
    const Case cases[] = {
        {"success", kRetried, {}, None, 1, 0, 0},
        {"a passing failure", kRetried, {99}, None, 2, 0, 0},
        {"a lasting failure", kRetried, {99, 98, 97}, None, 2, 0, Cas(98)},
        {"an expired code", kRetried, {}, Expired, 2, 1, 0},
        {"an expired key", kRetried, {3}, None, 2, 1, 0},
        {"a fresh code that is refused too", kRetried, {42, 42}, None, 2, 2, Cas(42)},
        {"no fresh code", kRetried, {42}, FetchFails, 1, 1, Cas(126)},
        {"the stop list", kRetried, {6}, None, 1, 0, Cas(6)},
        {"the stop list", kRetried, {7}, None, 1, 0, Cas(7)},
        {"the stop list", kRetried, {37}, None, 1, 0, Cas(37)},
        {"the stop list", kRetried, {70}, None, 1, 0, Cas(70)},
        {"the stop list", kRetried, {121}, None, 1, 0, Cas(121)},
        {"the stop list", kRetried, {122}, None, 1, 0, Cas(122)},
        {"an earlier exit flag", kRetried, {99}, StoppedBefore, 2, 0, 0},
        {"the exit flag", kRetried, {99}, StoppedDuring, 1, 0, Cas(99)},
        {"a missing function", kRetried, {}, Missing, 0, 0, QV_ERROR_FUNCTION_MISSING},

        {"a failure", kRefreshed, {99}, None, 1, 0, Cas(99)},
        {"an expired code", kRefreshed, {}, Expired, 2, 1, 0},
        {"a fresh code that is refused too", kRefreshed, {3, 42}, None, 2, 1, Cas(42)},
        {"no fresh code", kRefreshed, {42}, FetchFails, 1, 1, Cas(126)},
        {"the exit flag", kRefreshed, {42}, StoppedDuring, 2, 1, 0},
        {"a missing function", kRefreshed, {}, Missing, 0, 0, QV_ERROR_FUNCTION_MISSING},

        {"success", kOnce, {}, None, 1, 0, 0},
        {"an expired code", kOnce, {}, Expired, 1, 0, Cas(42)},
        {"a missing function", kOnce, {}, Missing, 0, 0, QV_ERROR_FUNCTION_MISSING},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(Message() << "case " << &test - cases << ": " << test.what);
        TestCamera camera;
        auto code = CodeOf(camera);
        for (const int failure : test.failures)
            camera.FailNext(test.call, failure);
        if (test.twist == Expired)
            camera.ExpireCode();
        if (test.twist == FetchFails)
            camera.FailNext(Call::OperationCode, CORVA_ERROR_USER_RIGHTS);
        if (test.twist == StoppedBefore)
            Corva().setStopSend();
        if (test.twist == StoppedDuring)
            camera.OnRequest(test.call, [] { Corva().setStopSend(); });
        const auto sendWithout = [&] {
            CorvaApi& api = Corva().GetCorvaAPI();
            const Without upgrade(api.Corva_DevUpgrade);
            const Without display(api.Corva_DisplayCtrl);
            const Without enable(api.Corva_SetSwitchEnable);
            return Send(test.call, code);
        };
        Fail(QV_ERROR_UNSUPPORTED, "stale");

        EXPECT_EQ(test.twist == Missing ? sendWithout() : Send(test.call, code), test.error ? -1 : 0);
        EXPECT_EQ(GetSDKLastError(), test.error);
        EXPECT_EQ(camera.Count(test.call), test.sends);
        EXPECT_EQ(camera.Count(Call::OperationCode) - 1, test.fetches);
        if (test.error == 0)
        {
            EXPECT_EQ(GetSDKLastErrorMsg(), "");
            EXPECT_EQ(code.operationCode, camera.OperationCode());
        }
        else
        {
            EXPECT_THAT(
                GetSDKLastErrorMsg(),
                AllOf(StartsWith("In function CCorvaUnitMgr::"),
                      HasSubstr(test.twist == Missing ? ", func is not loaded"
                                                      : ", iErrorNo = " + std::to_string(test.error))));
        }
    }
}

TEST(Commands, AClientThatCannotTellItsErrorLeavesTheDetailAlone)
{
    const Without lastError(Corva().GetCorvaAPI().Corva_GetLastError);
    EXPECT_EQ(Corva().Stop(-1), -1);
    EXPECT_EQ(GetSDKLastError(), 0);
    EXPECT_EQ(GetSDKLastErrorMsg(),
              "In function CCorvaUnitMgr::Stop, iErrorNo = 0, iSubError = 0, iSslError = 0, iSysError = 0");
}

TEST(Commands, ReachTheCameraWithTheirArguments)
{
    TestCamera camera;
    auto code = CodeOf(camera);
    ASSERT_EQ(Corva().DevDefence(kClientId, kServer, code, {"Global", 1, "D", 2}), 0);
    EXPECT_THAT(
        camera.Last(Call::Defence).arguments,
        IsSupersetOf({Pair("type", "Global"), Pair("channel", "2"), Pair("server", "192.0.2.1:6500")}));
    ASSERT_EQ(Corva().SetAlarmSound(kClientId, kServer, code, {1, 2}), 0);
    EXPECT_EQ(camera.Last(Call::AlarmSound)["soundType"], "2");
    auto noCode = MakeOperationCodeInfo(camera.Serial());
    ASSERT_EQ(Corva().PtzCtrl(kClientId, kServer, noCode, {"LEFT", 1, "START", 7}), 0);
    EXPECT_EQ(camera.Last(Call::Ptz)["speed"], "7");

    V17LightItem items[CORVA_MAX_LIGHT_ITEMS] = {{4, 9}};
    ASSERT_EQ(Corva().SetLightCfg(kClientId, kServer, code, items, 1), 0);
    items[0] = {};
    int count = 0;
    ASSERT_EQ(Corva().QueryLightCfg(kClientId, kServer, code, items, &count), 0);
    EXPECT_EQ(std::tuple(count, items[0].index, items[0].light), std::tuple(1, 4u, 9u));

    // Only a camera with a direct route answers at its own address.
    DevBasicInfo info{};
    EXPECT_EQ(Corva().QueryBasicInfo(kClientId, kServer, code, 0, &info), -1);
    EXPECT_EQ(Corva().PresetCrtl(kClientId, kServer, code, {}, /*viaServer=*/false), -1);
    camera.SetRoutes({Route::Direct});
    ASSERT_EQ(Corva().QueryBasicInfo(kClientId, kServer, code, 0, &info), 0);
    EXPECT_EQ(info.serial, camera.Serial());
}

TEST(Commands, AFormatProgressesToItsEnd)
{
    const TestCamera camera;
    auto code = CodeOf(camera);
    const auto poll = [&] {
        V17DiskStatus disks[CORVA_MAX_DISKS]{};
        int count = 0;
        int progress = 0;
        EXPECT_EQ(Corva().GetDevStorageStatus(kClientId, kServer, code, disks, &count, &progress), 0);
        return std::pair<std::string, int>(disks[0].status, progress);
    };
    ASSERT_EQ(Corva().FormatDisk(kServer, kClientId, code, 1), 0);
    EXPECT_EQ(Corva().FormatDisk(kServer, kClientId, code, 1), -1);
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_CAS_FORMATTING);
    wpx::JumpClock(300ms);
    EXPECT_THAT(poll(), Pair("3", AllOf(Ge(10), Lt(100))));
    wpx::JumpClock(std::chrono::seconds(TestCamera::kFormatSeconds));
    EXPECT_THAT(poll(), Pair("0", 100));
}

TEST(OperationCodes, AreFetchedOnceAndAgainFromTheServerNamedLast)
{
    TestCamera camera;
    Corva();
    auto& codes = COperationCodeMgr::GetInstance();
    auto code = MakeOperationCodeInfo(camera.Serial());
    EXPECT_EQ(codes.getOperationCodeAndKey("", "192.0.2.1", 1, &code), -1);
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_OPERATION_CODE_ARGUMENT);
    EXPECT_EQ(codes.ReGetOperationCode(kClientId, &code), -1);
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_NO_CAS_SERVER);

    const LogCapture log;
    camera.FailNext(Call::OperationCode, CORVA_ERROR_MACHINE_SIGNATURE);
    EXPECT_EQ(codes.getOperationCodeAndKey(kClientId, "192.0.2.1", 1, &code), -1);
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_CAS_MACHINE_SIGNATURE);
    EXPECT_TRUE(log.Contains("hdsign:"));
    EXPECT_FALSE(log.Contains(*GetHDSign()));

    ASSERT_EQ(codes.getOperationCodeAndKey(kClientId, "192.0.2.1", 1, &code), 0);
    auto cached = MakeOperationCodeInfo(camera.Serial());
    ASSERT_EQ(codes.getOperationCodeAndKey(kClientId, "192.0.2.9", 9, &cached), 0);
    EXPECT_STREQ(cached.key, code.key);
    EXPECT_EQ(camera.Count(Call::OperationCode), 2);

    camera.ExpireCode();
    ASSERT_EQ(codes.ReGetOperationCode(kClientId, &code), 0);
    EXPECT_EQ(camera.Last(Call::OperationCode)["server"], "192.0.2.9:9");
    EXPECT_EQ(CodeOf(camera).operationCode, camera.OperationCode());
}

TEST(P2PServers, FallBackToTheCommonList)
{
    CCorvaUnitMgr unit;
    std::vector<ServerAddr> servers;
    EXPECT_FALSE(unit.GetP2PConfig("A", servers));
    unit.SetP2PConfig("common", {kServer});
    unit.SetP2PConfig("A", {kServer, kServer});
    EXPECT_TRUE(unit.GetP2PConfig("A", servers) && servers.size() == 2);
    EXPECT_TRUE(unit.GetP2PConfig("B", servers) && servers.size() == 1);
}
