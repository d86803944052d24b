#include "StreamFixture.h"

#include "services/DevInfoMgr.h"

namespace {
using StartSwitch = int (CStreamTrans::*)(const PreviewParamV17&, StreamDataCallback, StreamHeader&, void*);

struct Side
{
    const char* name;
    Route route;
    StartSwitch start;
    int expiry; // the error that asks for fresh credentials
};

class SideStream : public testing::TestWithParam<Side>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(scene.Open(StreamMethod::Relay), 0);
        ASSERT_EQ(scene.PreConnect(), 0);
        scene.task.device.useProxyVTDU = 1;
    }

    int Start()
    {
        return (scene.front.*GetParam().start)(scene.task, Receiver::OnPacket, scene.header, &scene.side);
    }

    const Route route = GetParam().route;
    Scene scene;
};

TEST_P(SideStream, RenewsItsCredentialsRunsBesideTheMainStreamAndEndsWithIt)
{
    scene.camera.FailNext(route, GetParam().expiry);
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(scene.camera.Count(route), 2);
    EXPECT_EQ(scene.camera.Count(Call::OperationCode), route == Route::Proxy ? 1 : 2);
    ASSERT_TRUE(scene.side.AwaitMore() && scene.receiver.AwaitMore());
    EXPECT_EQ(scene.receiver.CountType(QV_DATA_HEADER), 1);

    scene.front.DestoryStreamObject();
    EXPECT_EQ(scene.camera.Links(Route::Relay), 0);
    ASSERT_TRUE(scene.side.AwaitMore());
    scene.front.closeGetStream();
    EXPECT_EQ(scene.camera.Links(route), 0);
    EXPECT_TRUE(scene.camera.IsPreConnected());
}

TEST_P(SideStream, IsTriedAgainAsOftenAsItsTransportAllows)
{
    scene.camera.FailNext(route,
                          route == Route::Proxy ? int{QUENTA_ERROR_PROXY_REFUSED}
                                                : QV_ERROR_CAS_203 - int{QV_ERROR_BASE_CAS},
                          kAlways);
    EXPECT_EQ(Start(), -1);
    EXPECT_EQ(scene.camera.Count(route), route == Route::Proxy ? 3 : route == Route::PreConnected ? 2 : 1);
    EXPECT_EQ(scene.camera.Links(Route::Relay), 1);
}

TEST_P(SideStream, LeavesNothingOpenWhenItStaysSilentOrIsStopped)
{
    for (const bool stop : {false, true})
    {
        scene.camera.SilenceNext(route, After::Open);
        auto start = std::async(std::launch::async, [&] { return std::pair{Start(), GetSDKLastError()}; });
        ASSERT_TRUE(scene.camera.AwaitLinks(route, 1));
        // A header of the main stream is not the one that it waits for.
        scene.camera.Inject(Route::Relay, QUENTA_DATA_NEW_HEADER, std::string(kStreamHeaderSize, 'h'));
        if (stop)
            scene.front.setStopGetStream();
        else
            ASSERT_TRUE(JumpUntil(500ms, [&] { return IsReady(start); }));

        const auto [result, error] = start.get();
        EXPECT_EQ(result, -1);
        EXPECT_EQ(error == QV_ERROR_NO_STREAM_HEADER, !stop);
        EXPECT_EQ(scene.camera.Links(route), 0);
        EXPECT_EQ(scene.camera.Links(Route::Relay), 1);
    }
}

TEST_P(SideStream, DoesNotHoldUpACloseWhileItsClientIsBusy)
{
    std::promise<void> asked;
    std::promise<void> release;
    scene.camera.OnRequest(route, [&, released = release.get_future().share()] {
        asked.set_value();
        released.wait();
    });
    auto start = std::async(std::launch::async, [&] { return Start(); });
    asked.get_future().wait();
    scene.front.closeGetStream();
    release.set_value();

    EXPECT_EQ(start.get(), -1);
    EXPECT_EQ(scene.side.Count(), 0);
    EXPECT_EQ(scene.camera.Links(route), 0);
}

INSTANTIATE_TEST_SUITE_P(
    , SideStream,
    testing::Values(Side{"PreConnected", Route::PreConnected, &CStreamTrans::StartSwitchWithPreConnection,
                         CORVA_ERROR_CODE_EXPIRED},
                    Side{"OldP2P", Route::P2P, &CStreamTrans::StartSwitchWithOldP2P, CORVA_ERROR_KEY_EXPIRED},
                    Side{"Direct", Route::Direct, &CStreamTrans::StartSwitchWithDirect,
                         CORVA_ERROR_CODE_EXPIRED},
                    Side{"Proxy", Route::Proxy, &CStreamTrans::StartSwitchWithProxy, QUENTA_ERROR_TOKEN}),
    [](const auto& entry) { return entry.param.name; });

TEST(SideStreams, AreTimedApartAndStoppedApart)
{
    Scene scene;
    CStreamTrans& front = scene.front;
    scene.task.device.useProxyVTDU = 1;
    ASSERT_EQ(front.StartSwitchWithProxy(scene.task, Receiver::OnPacket, scene.header, &scene.side), 0);
    ASSERT_EQ(front.StartSwitchWithDirect(scene.task, Receiver::OnPacket, scene.header, &scene.receiver), 0);
    EXPECT_THAT(JsonOf(front.GetProxyCostTimer().ToJson()).getMemberNames(),
                testing::ElementsAre("o_gs", "o_w"));
    EXPECT_TRUE(JsonOf(scene.timer.ToJson()).isMember("o_p"));

    EXPECT_EQ(front.StopSwitchWithProxy(), 0);
    EXPECT_EQ(front.StopSwitchWithProxy(), -1);
    EXPECT_EQ(scene.camera.Links(Route::Proxy), 0);
    EXPECT_TRUE(scene.receiver.AwaitMore());
    EXPECT_EQ(front.StopSwitchWithDirect(), 0);
    EXPECT_EQ(scene.camera.Links(Route::Direct), 0);
}

TEST(PreConnection, IsSetUpAgainWithAFreshCodeAndReportsItsLoss)
{
    std::atomic<uint32_t> status = 0;
    Scene scene;
    ASSERT_EQ(scene.PreConnect(), 0);
    scene.camera.ExpireCode();

    const auto start = WPX_Clock::now();
    auto setup = std::async(std::launch::async, [&] {
        return scene.front.StartP2PConnections(scene.task, [&](uint32_t value) { status = value; });
    });
    ASSERT_TRUE(JumpUntil(250ms, [&] { return IsReady(setup); }));
    ASSERT_EQ(setup.get(), 0);
    EXPECT_GE(WPX_Clock::now() - start, 2s);
    EXPECT_EQ(scene.camera.Count(Call::PreConnect), 3);
    EXPECT_EQ(scene.front.GetPreConnInterface().GetStageTimes().size(), 4);

    scene.camera.Cut(Route::PreConnected);
    EXPECT_TRUE(Eventually([&] { return status == CORVA_P2P_LOST; }));
}

TEST(PreConnection, StoppedWhileItIsPunchedLeavesNoLink)
{
    Scene scene;
    const std::string serial = scene.camera.Serial();
    scene.camera.OnRequest(Call::PreConnect, [&] {
        EXPECT_TRUE(CDevInfoMgr::GetInstance().FindPreConnDevice(serial, 1));
        std::async(std::launch::async, [&] { scene.front.StopP2PConnections(serial, 1); }).get();
    });
    EXPECT_EQ(scene.PreConnect(), -1);
    EXPECT_FALSE(scene.camera.IsPreConnected());
    EXPECT_LT(scene.front.GetPreConnSession(), 0);
    EXPECT_FALSE(CDevInfoMgr::GetInstance().FindPreConnDevice(serial, 1));
}
} // namespace
