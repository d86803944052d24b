#include "StreamFixture.h"

#include "stream/StreamLink.h"
#include "stream/StreamRegistry.h"
#include "support/LogCapture.h"

using testing::UnorderedElementsAre;
using Message = Scene::Message;

namespace {
TEST(RunningStream, TurnsRelayMessagesIntoHostMessagesAndNeverIntoData)
{
    Scene scene;
    ASSERT_EQ(scene.Open(StreamMethod::Relay), 0);
    for (const char* text : {"65", "", "1234", "65190", "6519"})
        scene.camera.Inject(Route::Relay, QUENTA_DATA_MESSAGE, text);
    scene.camera.Inject(Route::Relay, kDataRelayMessage - 1, "6");
    scene.camera.Cut(Route::Relay);

    ASSERT_TRUE(Eventually([&] { return scene.Messages().size() >= 2; }));
    EXPECT_THAT(
        scene.Messages(),
        UnorderedElementsAre(Message{201, 26519, "15 seconds device stream timeout"},
                             Message{202, 26520, "The device actively disconnected the TCP connection"}));
    EXPECT_EQ(scene.receiver.CountType(kDataRelayMessage), 0);
}

TEST(RunningStream, PassesOnTheNoticesOfADirectLink)
{
    Scene scene;
    ASSERT_EQ(scene.Open(StreamMethod::Direct), 0);
    scene.camera.Notify(Route::Direct, CORVA_MSG_STREAM_ERROR, 950);
    scene.camera.Notify(Route::Direct, CORVA_MSG_STREAM_ERROR, 960);
    scene.camera.Notify(Route::Direct, 10020, 7);
    scene.camera.Notify(Route::Direct, 10030, 8);
    scene.camera.NotifyStage(Route::Direct, 12);
    scene.camera.NotifyStage(Route::Direct, 13);
    scene.camera.Cut(Route::Direct);

    ASSERT_TRUE(Eventually(
        [&] { return scene.receiver.Count(StreamStatus::Failure) && scene.Messages().size() >= 4; }));
    EXPECT_THAT(scene.Messages(),
                UnorderedElementsAre(Message{0, 10960}, Message{115, 7}, Message{100, 8}, Message{106, 0}));
    EXPECT_THAT(scene.receiver.Packets().back(),
                testing::FieldsAre(StreamStatus::Failure, StreamWay::None, QV_DATA_HEADER, 0));
}

TEST(RunningStream, GivesEndMarksTheirStatusInAPlaybackOnly)
{
    for (const bool playback : {false, true})
    {
        Scene scene;
        if (playback)
            scene.MakePlayback();
        ASSERT_EQ(scene.Open(StreamMethod::Direct), 0);
        scene.camera.Inject(Route::Direct, CORVA_DATA_END);
        scene.camera.Inject(Route::Direct, CORVA_DATA_FINAL_END);

        ASSERT_TRUE(Eventually([&] { return scene.receiver.CountType(QV_DATA_FINAL_END) == 1; }));
        EXPECT_EQ(scene.receiver.Count(StreamStatus::EndMark), playback);
        EXPECT_EQ(scene.receiver.Count(StreamStatus::FinalEndMark), playback);
        EXPECT_EQ(scene.front.GetRecvEndMarkStatus(), playback);
    }
}

TEST(RunningStream, ACloseWaitsForTheCallbackWhichMayStillUseTheFront)
{
    for (const StreamMethod method : {StreamMethod::Relay, StreamMethod::Direct})
    {
        Scene scene;
        std::atomic<bool> hold = false;
        std::promise<void> held;
        std::atomic<int> pauseError = 0;
        scene.receiver.hook = [&](const StreamPacket&) {
            if (!hold.exchange(false))
                return;
            held.set_value();
            EXPECT_TRUE(Eventually(
                [&] { return scene.front.Resume() != 0 && GetSDKLastError() == QV_ERROR_WRONG_ORDER; }));
            scene.front.setStopGetStream();
            scene.front.StopSwitchWithPreConnection();
            pauseError = scene.front.Pause();
        };
        ASSERT_EQ(scene.Open(method), 0);
        hold = true;
        held.get_future().wait();
        const size_t delivered = scene.receiver.Count();

        EXPECT_EQ(scene.front.closeGetStream(), 0);
        EXPECT_EQ(pauseError, -1);
        EXPECT_EQ(scene.receiver.Count(), delivered);
        EXPECT_FALSE(scene.front.IsGetStreaming());
    }
}

TEST(RunningStream, ASideStreamMayBeStoppedByItsOwnCallback)
{
    Scene scene;
    ASSERT_EQ(scene.Open(StreamMethod::Relay), 0);
    std::atomic<bool> stop = false;
    std::atomic<size_t> delivered = 0;
    scene.side.hook = [&](const StreamPacket&) {
        if (stop && scene.front.StopSwitchWithOldP2P() == 0)
            delivered = scene.side.Count();
    };
    ASSERT_EQ(scene.front.StartSwitchWithOldP2P(scene.task, Receiver::OnPacket, scene.header, &scene.side),
              0);
    stop = true;
    ASSERT_TRUE(Eventually([&] { return delivered > 0; }));
    const size_t atStop = delivered;

    ASSERT_TRUE(scene.receiver.AwaitMore(6));
    EXPECT_EQ(scene.side.Count(), atStop);
    scene.front.closeGetStream();
    EXPECT_EQ(scene.camera.Links(Route::P2P), 0);
}

// Whatever the client's own stop promises.
TEST(RunningStream, TheFrontOutlivesACallbackThatHasFoundIt)
{
    Scene scene;
    auto front = std::make_unique<CStreamTrans>();
    ASSERT_EQ(front->StartP2PConnections(scene.task, nullptr), 0);
    const int session = front->GetPreConnSession();

    std::future<void> destroyed;
    {
        const CStreamRegistry::Lease callback(session);
        ASSERT_TRUE(callback.Link());
        destroyed = std::async(std::launch::async, [&] { front.reset(); });
        ASSERT_TRUE(Eventually([&] { return !CStreamRegistry::Lease(session).Link(); }));
        EXPECT_EQ(destroyed.wait_for(20ms), std::future_status::timeout);
        EXPECT_FALSE(callback.Link()->Front().IsPreConnecting());
    }
    destroyed.get();
}

// A transport may hand a freed handle to the next link before the last one has gone.
TEST(StreamRegistry, ALinkThatGoesForgetsOnlyItsOwnHandle)
{
    CStreamTrans front;
    CStreamLink earlier(front);
    CStreamLink later(front);
    CStreamRegistry& registry = CStreamRegistry::GetInstance();
    constexpr int kHandle = 77;
    registry.Register(kHandle, earlier);
    registry.Register(kHandle, later);

    registry.Unregister(kHandle, earlier);
    EXPECT_EQ(CStreamRegistry::Lease(kHandle).Link(), &later);
    registry.Unregister(kHandle, later);
    EXPECT_EQ(CStreamRegistry::Lease(kHandle).Link(), nullptr);
}

TEST(RunningStream, LogsNothingPerPacket)
{
    for (const StreamMethod method : {StreamMethod::Relay, StreamMethod::P2P})
    {
        Scene scene;
        ASSERT_EQ(scene.Open(method), 0);
        ASSERT_TRUE(scene.receiver.AwaitMore());
        const LogCapture log;
        ASSERT_TRUE(scene.receiver.AwaitMore(5));
        EXPECT_FALSE(log.Contains("<CStream")) << log.Text();
    }
}

class Supervision : public testing::Test
{
protected:
    size_t Notices() const { return scene.receiver.Count(StreamStatus::Silence); }

    void LetPass(std::chrono::seconds time) const
    {
        ASSERT_TRUE(JumpUntil(1s, [end = WPX_Clock::now() + time] { return WPX_Clock::now() > end; }));
    }

    // Jumps between the packets, so that the stream never looks silent.
    void FlowUntil(const Receiver& stream, const std::function<bool()>& done) const
    {
        ASSERT_TRUE(
            Eventually([&] { return done() || (stream.AwaitMore(2) && (wpx::JumpClock(5s), false)); }));
    }

    void FlowFor(const Receiver& stream, std::chrono::seconds time) const
    {
        FlowUntil(stream, [end = WPX_Clock::now() + time] { return WPX_Clock::now() > end; });
    }

    Scene scene;
};

TEST_F(Supervision, ReportsSilenceAndSendsTheSecondReconnectToTheRelay)
{
    scene.receiver.hook = [&](const StreamPacket& packet) {
        if (packet.status == StreamStatus::Silence)
            scene.front.stopCheckThread();
    };
    for (const size_t silences : {1, 2})
    {
        const auto start = WPX_Clock::now();
        ASSERT_EQ(scene.Open(StreamMethod::Direct), 0);
        scene.camera.Silence(Route::Direct);
        ASSERT_TRUE(JumpUntil(1s, [&] { return Notices() == silences; }));
        EXPECT_GT(WPX_Clock::now() - start, 17s);
        EXPECT_THAT(
            scene.receiver.Packets(),
            testing::Contains(testing::FieldsAre(StreamStatus::Silence, StreamWay::None, QV_DATA_STREAM, 0)));
        scene.front.closeGetStream();
        EXPECT_EQ(scene.front.ShouldFallBackToRelay(), silences == 2);
    }
    scene.front.setStopGetStream();
    EXPECT_FALSE(scene.front.ShouldFallBackToRelay());
}

TEST_F(Supervision, IsQuietWhilePausedAndAfterTheEnd)
{
    scene.MakePlayback();
    ASSERT_EQ(scene.Open(StreamMethod::Direct), 0);
    scene.camera.Silence(Route::Direct);

    ASSERT_EQ(scene.front.Pause(), 0);
    LetPass(40s);
    scene.front.SetPlayPaused(true);
    ASSERT_EQ(scene.front.Resume(), 0);
    LetPass(40s);
    scene.front.SetPlayPaused(false);
    scene.camera.Inject(Route::Direct, CORVA_DATA_FINAL_END);
    ASSERT_TRUE(Eventually([&] { return scene.receiver.Count(StreamStatus::FinalEndMark) == 1; }));
    LetPass(40s);
    EXPECT_EQ(Notices(), 0);

    ASSERT_EQ(scene.Open(StreamMethod::Direct), 0);
    scene.camera.Silence(Route::Direct);
    EXPECT_TRUE(JumpUntil(1s, [&] { return Notices() > 0; }));
}

TEST_F(Supervision, MissesPicturesOnlyWithAWindow)
{
    ASSERT_EQ(scene.Open(StreamMethod::Direct), 0);
    FlowFor(scene.receiver, 35s);
    EXPECT_EQ(Notices(), 0);

    scene.front.SetNoWindow(false);
    FlowUntil(scene.receiver, [&] { return Notices() > 0; });
    EXPECT_EQ(scene.front.GetSilenceCount(), 1);
    scene.front.NoteDecodedPicture();
    EXPECT_EQ(scene.front.GetSilenceCount(), 0);
}

TEST_F(Supervision, WatchesASideStreamOnlyOnceItHasTakenOver)
{
    ASSERT_EQ(scene.Open(StreamMethod::Relay), 0);
    ASSERT_EQ(scene.front.StartSwitchWithOldP2P(scene.task, Receiver::OnPacket, scene.header, &scene.side),
              0);
    scene.camera.Silence(Route::Relay);
    FlowUntil(scene.side, [&] { return Notices() > 0; });

    scene.front.DestoryStreamObject();
    FlowFor(scene.side, 35s);
    EXPECT_EQ(Notices(), 1);
    scene.camera.Silence(Route::P2P);
    EXPECT_TRUE(JumpUntil(1s, [&] { return Notices() > 1; }));
}
} // namespace
