#include "StreamFixture.h"

#include "services/StunInfoMgr.h"
#include "stream/StreamStrategyMgr.h"

#include <natprobe.h>

namespace {
using enum StreamMethod;

struct Situation
{
    const char* name;
    std::set<Route> routes;
    StrategyInput input;
    std::function<void(Scene&)> arrange;

    StrategyId strategy;
    std::vector<StreamMethod> tried;
    SwitchCause cause = SwitchCause::None; // when the stream ends up on the relay
    int error = 0;
    bool forcedToRelay = false;
    bool codeError = false;
};

const std::set kEveryRoute{Route::Relay, Route::Proxy, Route::Direct, Route::P2P};
const std::set kNoDirect{Route::Relay, Route::P2P};
const std::set kRelayOnly{Route::Relay};

void PreConnect(Scene& scene)
{
    ASSERT_EQ(scene.PreConnect(), 0);
}

void MakePunchable(Scene& scene)
{
    scene.task.device.devNATType = STUN_NAT_FULL_CONE;
    CStunInfoMgr& nat = CStunInfoMgr::GetInstance();
    ASSERT_EQ(nat.SetServerInfo(R"(<ServerInfo><Server ip="10.0.0.3" port="6002" type="STUN"/>)"
                                R"(<Server ip="10.0.0.5" port="6002" type="STUN"/></ServerInfo>)"),
              0);
    ASSERT_TRUE(Eventually([&] { return nat.DetectedNatType() == STUN_NAT_FULL_CONE; }));
}

void PreferProxy(Scene& scene)
{
    scene.task.device.ProxyFirstSwitch = 1;
    scene.task.device.useProxyVTDU = 1;
}

auto Failing(Route route, int error, int times = 1, void (*first)(Scene&) = nullptr)
{
    return [=](Scene& scene) {
        if (first)
            first(scene);
        scene.camera.FailNext(route, error, times);
    };
}

constexpr StrategyInput kPlayback{.playType = BusinessType::Playback, .preConnection = true};
constexpr int kRelayCodeError = QV_ERROR_PROXY_OPERATION_CODE - int{QV_ERROR_BASE_RELAY};

// clang-format off
const Situation kSituations[] = {
    {"ForcedRelay", kEveryRoute, {.streamType = QV_ROUTE_RELAY, .direct = true}, nullptr,
     kStrategySpecified, {Relay}, SwitchCause::Forced},
    {"ForcedRelayHasNoFallback", {Route::Direct}, {.streamType = QV_ROUTE_RELAY}, nullptr,
     kStrategySpecified, {Relay}, {}, QV_ERROR_BASE_RELAY + int{QUENTA_ERROR_CONNECT_REFUSED}},
    {"ForcedP2P", kNoDirect, {.streamType = QV_ROUTE_P2P}, nullptr,
     kStrategySpecified, {P2P}},
    {"ForcedDemo", kRelayOnly, {.streamType = QV_ROUTE_DEMO}, nullptr,
     kStrategySpecified, {Demo}, SwitchCause::Forced},
    {"ForcedDirectFails", kNoDirect, {.streamType = QV_ROUTE_DIRECT}, nullptr,
     kStrategySpecified, {Direct, Relay}, SwitchCause::NothingElse},

    {"Direct", kEveryRoute, {.direct = true, .preConnection = true}, nullptr,
     kStrategyDirect, {Direct}},
    {"DirectRefuses", kNoDirect, {.direct = true}, nullptr,
     kStrategyDirect, {Direct, Relay}, SwitchCause::Fallback},
    {"DirectRefusesBesideAPreConnection", kNoDirect, {.direct = true}, PreConnect,
     kStrategyDirect, {Direct, PreP2P}},
    {"DirectOutOfResources", kEveryRoute, {.direct = true},
     Failing(Route::Direct, CORVA_ERROR_NO_RESOURCE, 1, PreConnect),
     kStrategyDirect, {Direct, Relay}, SwitchCause::Fallback, 0, true},
    {"DirectCodeRefused", kEveryRoute, {.direct = true}, Failing(Route::Direct, CORVA_ERROR_CODE_EXPIRED),
     kStrategyDirect, {Direct, Relay}, SwitchCause::Fallback, 0, false, true},
    {"DeviceOfflineEndsEverything", kEveryRoute, {.direct = true}, Failing(Route::Direct, CORVA_ERROR_OFFLINE),
     kStrategyDirect, {Direct}, {}, QV_ERROR_CAS_DEVICE_UNAVAILABLE},

    {"PreConnected", kNoDirect, {.preConnection = true}, PreConnect,
     kStrategyPreConnection, {PreP2P}},
    {"PreConnectedWorthASecondTry", kNoDirect, {.preConnection = true},
     Failing(Route::PreConnected, CORVA_ERROR_PUNCH_FAILED, 1, PreConnect),
     kStrategyPreConnection, {PreP2P}},
    {"PreConnectionGone", kNoDirect, {.preConnection = true}, nullptr,
     kStrategyPreConnection, {PreP2P, Relay}, SwitchCause::Fallback},
    {"PreConnectedOutOfResources", kNoDirect, {.preConnection = true},
     Failing(Route::PreConnected, CORVA_ERROR_NO_RESOURCE, 1, PreConnect),
     kStrategyPreConnection, {PreP2P, Relay}, SwitchCause::NoPreConnection, 0, true},
    {"PlaybackLeavesThePreConnectionAlone", kNoDirect, kPlayback, PreConnect,
     kStrategySync, {Relay}, SwitchCause::NothingElse},

    {"MovedToDirectLater", kEveryRoute, {.directSwitch = SwitchType::Direct}, nullptr,
     kStrategyRelayThenDirect, {Relay}, SwitchCause::NothingElse},
    {"MovedLaterIgnoresAnEarlierPlaysError", kRelayOnly, {.directSwitch = SwitchType::Direct},
     [](Scene&) { SetSDKLastError(QV_ERROR_CAS_NO_STREAM_RESOURCE); },
     kStrategyRelayThenDirect, {Relay}, SwitchCause::NothingElse},
    {"MovedToP2PLater", kNoDirect, {.p2pSwitch = SwitchType::OldP2P}, MakePunchable,
     kStrategyRelayThenP2P, {Relay}, SwitchCause::NothingElse},
    {"MovedLaterButFoundInTheLan", kEveryRoute, {.p2pSwitch = SwitchType::PreConnection}, nullptr,
     kStrategyRelayThenP2P, {Direct}},
    {"MovedLaterButPreConnectedByNow", kNoDirect, {.p2pSwitch = SwitchType::PreConnection}, PreConnect,
     kStrategyRelayThenP2P, {PreP2P}},
    {"PunchingHasFailed", kRelayOnly, {.p2pSwitch = SwitchType::PreConnection},
     [](Scene& scene) { ASSERT_EQ(scene.PreConnect(), -1); },
     kStrategyRelayThenP2P, {Relay}, SwitchCause::NoPreConnection},

    {"JudgedDirect", kEveryRoute, {}, nullptr,
     kStrategySync, {Direct}},
    {"JudgedP2P", kNoDirect, {}, MakePunchable,
     kStrategySync, {P2P}},
    {"JudgedP2PFails", kRelayOnly, {}, MakePunchable,
     kStrategySync, {P2P, Relay}, SwitchCause::Fallback},
    {"NoJudgement", kEveryRoute, {},
     [](Scene& scene) { scene.camera.FailNext(Call::OperationCode, CORVA_ERROR_USER_RIGHTS, kAlways); },
     kStrategySync, {None, Relay}, SwitchCause::Fallback},

    {"ProxyFirst", kEveryRoute, {.direct = true}, PreferProxy,
     kStrategyDirect, {Proxy}},
    {"ProxyFirstThenTheJudgedMethod", {Route::Relay, Route::Direct}, {}, PreferProxy,
     kStrategySync, {Proxy, Direct}},
    {"RelayRefusesTheCodeOnce", kRelayOnly, {}, Failing(Route::Relay, kRelayCodeError),
     kStrategySync, {Relay, Relay}, SwitchCause::NothingElse, 0, true, true},
    {"RelayRefusesTheCodeTwice", kRelayOnly, {}, Failing(Route::Relay, kRelayCodeError, kAlways),
     kStrategySync, {Relay, Relay}, {}, QV_ERROR_PROXY_OPERATION_CODE, true, true},
};
// clang-format on

class Strategies : public testing::TestWithParam<Situation>
{};

TEST_P(Strategies, TryTheirMethodsInOrder)
{
    const Situation& situation = GetParam();
    Scene scene({.routes = situation.routes});
    if (situation.input.playType == BusinessType::Playback)
        scene.MakePlayback();
    if (situation.arrange)
        situation.arrange(scene);

    CStreamStrategyMgr strategies(scene.front);
    int32_t strategy = 0;
    std::vector<StreamMethod> tried;
    ASSERT_EQ(strategies.CreateStrategy(situation.input, strategy), 0);
    strategies.SetStatusCallBack([&](StreamMethod method) { tried.push_back(method); });
    strategies.PrepareGetStream(scene.task);
    const int result =
        strategies.StartGetStream(scene.task, Receiver::OnPacket, scene.header, &scene.receiver);

    EXPECT_EQ(result == 0 ? 0 : GetSDKLastError(), situation.error);
    EXPECT_EQ(strategy, situation.strategy);
    EXPECT_EQ(tried, situation.tried);
    EXPECT_EQ(scene.front.GetViaStreamer(), situation.tried.back());
    EXPECT_EQ(scene.task.streamType == QV_ROUTE_RELAY_ONLY, situation.forcedToRelay);
    EXPECT_EQ(strategies.IsCodeError(), situation.codeError);
    if (result == 0)
    {
        EXPECT_EQ(scene.Statistics()["SwitchType"].asInt(), static_cast<int>(situation.cause));
        EXPECT_TRUE(Eventually([&] { return !scene.receiver.Pictures().empty(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(, Strategies, testing::ValuesIn(kSituations),
                         [](const auto& entry) { return entry.param.name; });

TEST(Strategy, ReportsThatPunchingWasUnderWay)
{
    Scene scene({.routes = kNoDirect});
    std::promise<void> release;
    scene.camera.OnRequest(Call::PreConnect, [released = release.get_future().share()] { released.wait(); });
    auto punching = std::async(std::launch::async, [&, task = scene.task] {
        return scene.front.StartP2PConnections(task, nullptr);
    });
    ASSERT_TRUE(Eventually([&] { return scene.front.IsPreConnecting(); }));

    CStreamStrategyMgr strategies(scene.front);
    int32_t strategy = 0;
    strategies.CreateStrategy({.directSwitch = SwitchType::Direct}, strategy);
    const int result =
        strategies.StartGetStream(scene.task, Receiver::OnPacket, scene.header, &scene.receiver);
    release.set_value();

    ASSERT_EQ(result, 0);
    EXPECT_EQ(scene.Statistics()["SwitchType"], static_cast<int>(SwitchCause::Punching));
    EXPECT_EQ(scene.Statistics()["P2PStatus"], 2);
    EXPECT_EQ(punching.get(), 0);
}
} // namespace
