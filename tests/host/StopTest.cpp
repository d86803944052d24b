/*
 * Checks that a stop or a free ends a session completely, whatever moment or thread it comes from.
 * A test plays from a camera with a relay and a direct route, ends the session at a chosen point,
 * and then looks at the camera's open links, the packets gathered and the messages received.
 * Packets are counted right after the end and again once the clock has jumped or the library has
 * finished, so a late delivery shows as a difference.
 */
#include "host/Host.h"
#include "support/Folders.h"
#include "support/Video.h"
#include "support/Waiting.h"

using After = cameras::TestCamera::After;
using testing::IsEmpty;

namespace {
struct Stopping : HostTest
{
    Stopping() : HostTest({.routes = {Route::Relay, Route::Direct}}) {}

    int OpenLinks() const { return camera.Links(Route::Relay) + camera.Links(Route::Direct); }

    // What a callback of the host can touch must outlive the library.
    ~Stopping() override { host.Finish(); }
    std::atomic<int> calls = 0;
};

TEST_F(Stopping, AtAnyMomentOfAStartOrAReconnectLeavesNothingRunning)
{
    // Holds the packet count at the end of each round. It is compared after the library has
    // finished, when a delivery from a thread left behind would have raised it.
    std::vector<std::pair<Packets*, size_t>> deliveries;
    for (int round = 0; round < 120; ++round)
    {
        const int session = host.Session();
        Packets& stream = host.Stream();
        const unsigned route = round % 2 ? QV_ROUTE_RELAY : QV_ROUTE_DIRECT;
        ASSERT_EQ(host.Play(camera, {.window = round % 5 ? kOffScreenWindow : nullptr, .route = route}), 0);

        // Not a wait for anything: it moves the stop through the start.
        std::this_thread::sleep_for(round * 30us);
        // Rounds 2, 6, 10 and so on are even and play over the direct route, the one cut here, so
        // their stop meets a reconnect.
        if (round % 4 == 2)
        {
            camera.Cut(Route::Direct);
            std::this_thread::sleep_for(round * 10us);
        }

        // Two rounds in three stop first and free later. Every third frees a session that still
        // plays, which must close the links as fully and send the same message.
        if (round % 3)
        {
            host.StopAndAwait();
            EXPECT_EQ(OpenLinks(), 0) << "round " << round;
            deliveries.emplace_back(&stream, stream.All().size());
            wpx::JumpClock(200ms); // a stream that still ran would deliver now
            host.Free(session);
        }
        else
        {
            host.Free(session);
            EXPECT_EQ(OpenLinks(), 0) << "round " << round;
            deliveries.emplace_back(&stream, stream.All().size());
        }
        host.Await(QV_MSG_PLAY_STOPPED);
    }

    host.Finish();
    for (const auto& [stream, count] : deliveries)
        EXPECT_EQ(stream->All().size(), count);
}

// A stop replaces one that the session has not begun yet, and sends the message for both.
TEST_F(Stopping, StopsMadeBeforeTheSessionBeginsAnEarlierOneShareItsMessage)
{
    WPX_Event opened;
    WPX_Event answer;
    // The camera holds its answer back, so the session is stuck in its open while the three stops
    // arrive. One message is awaited for them, and the stop made afterwards brings the total to
    // two.
    camera.OnRequest(Route::Direct, [&] {
        opened.Set();
        answer.Wait();
    });
    host.Play(camera, {.route = QV_ROUTE_DIRECT});
    ASSERT_TRUE(Eventually([&] { return opened.IsSet(); }));
    EXPECT_EQ(QV_Stop_V17(host.Session()), 0);
    EXPECT_EQ(QV_Stop(host.Session()), 0);
    EXPECT_EQ(QV_Stop_V17(host.Session()), 0);
    answer.Set();
    host.Await(QV_MSG_PLAY_STOPPED);

    EXPECT_EQ(QV_Stop(host.Session()), 0);
    host.Await(QV_MSG_PLAY_STOPPED);
    EXPECT_EQ(host.Received(QV_MSG_PLAY_STOPPED).size(), 2u);
}

TEST_F(Stopping, EndsAnOpenThatWaitsForASilentCameraWithoutAFailure)
{
    const auto begin = WPX_Clock::now();
    for (const After moment : {After::Open, After::Header})
    {
        camera.SilenceNext(Route::Relay, moment);
        host.Play(camera, {.window = kOffScreenWindow, .route = QV_ROUTE_RELAY});
        ASSERT_TRUE(camera.AwaitLinks(Route::Relay, 1));
        if (moment == After::Header)
            host.Stream().Await(QV_DATA_HEADER);
        host.StopAndAwait();
        EXPECT_EQ(OpenLinks(), 0);
    }
    EXPECT_LT(WPX_Clock::now() - begin, 8s) << "the stop has waited for the time-out";
    EXPECT_THAT(host.Received(QV_MSG_PLAY_EXCEPTION), IsEmpty());
}

TEST_F(Stopping, APlayRightBehindItsStopStartsAfresh)
{
    const cameras::TestCamera next({.key = "key-of-the-next"});
    const std::string path = MakeTempFolder() / "next.mp4";
    // The lambda has no captures and reaches the counter through the user pointer, which is cast
    // to the same type that the lambda casts it back to. A play raises the count by one: 1 after
    // the first, 2 after the second.
    QV_SetDisplayCallBack(
        host.Session(),
        [](int, const char*, int, int, int, int64_t, int, void* user) {
            ++static_cast<Stopping*>(user)->calls;
        },
        static_cast<Stopping*>(this));
    host.PlayAndAwait(camera, {.window = kOffScreenWindow});
    ASSERT_TRUE(Eventually([&] { return calls == 1; }));

    QV_Stop(host.Session());
    host.PlayAndAwait(next, {.window = kOffScreenWindow});
    EXPECT_EQ(host.Received(QV_MSG_PLAY_STOPPED).size(), 1u);
    // Counts the first camera's links alone, so it is zero although the next camera is playing.
    EXPECT_EQ(OpenLinks(), 0);
    ASSERT_EQ(QV_StartSave(host.Session(), path.c_str(), QV_PACK_MP4), 0);
    host.FastForward(10);
    EXPECT_TRUE(Eventually([&] { return calls == 2; }));

    host.StopAndAwait();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(IsUnbrokenRun(FrameChecksums(path), PatternChecksums()));
}

TEST_F(Stopping, WorksFromInsideTheDataCallback)
{
    // The first packet comes while the start still waits for it.
    for (const size_t stopAt : {1, 30})
    {
        const int session = host.NewSession();
        Packets& stream = host.Stream(session);
        // Equality makes the handler ask for the stop once, at packet 1 or 30, even if more
        // packets follow.
        stream.OnPacket([&stream, session, stopAt](const Packet&) {
            if (stream.All().size() == stopAt)
                QV_Stop_V17(session);
        });
        host.Play(camera, {.session = session, .window = kOffScreenWindow});
        host.Await(QV_MSG_PLAY_STOPPED, session);
        EXPECT_EQ(OpenLinks(), 0);
        const size_t delivered = stream.All().size();
        wpx::JumpClock(200ms); // a stream that still ran would deliver now
        EXPECT_EQ(stream.All().size(), delivered);
    }
}

TEST_F(Stopping, ASessionCanBeFreedFromInsideItsOwnCallbacks)
{
    int session = host.NewSession();
    // Captures the number by value, because the variable is given to a second session below.
    host.Stream(session).OnPacket([session](const Packet& packet) {
        if (packet.type == QV_DATA_STREAM)
            QV_FreeSession(session);
    });
    host.Play(camera, {.session = session, .window = kOffScreenWindow});
    host.Await(QV_MSG_DOWNLOAD_STOPPED, session);
    EXPECT_EQ(host.Stream(session).Count(QV_DATA_STREAM), 1u);

    session = host.NewSession();
    QV_RigisterDrawFun(
        session, [](int self, void*, void*) { QV_FreeSession(self); }, nullptr);
    host.Play(camera, {.session = session, .window = kOffScreenWindow});
    host.Await(QV_MSG_DOWNLOAD_STOPPED, session);
    EXPECT_EQ(OpenLinks(), 0);
}

TEST_F(Stopping, AFreeWaitsForTheDataCallbackThatRuns)
{
    const int session = host.Session();
    host.PlayAndAwait(camera);
    // The handler stays inside until it sees that the free has begun, then sets 2. A free that did
    // not wait for it could return while the count is still 1.
    host.Stream().OnPacket([this, session](const Packet&) {
        calls = 1;
        EXPECT_TRUE(Eventually([&] { return QV_GetRecordFileSize(session) == -1; })); // the free has begun
        calls = 2;
    });
    ASSERT_TRUE(Eventually([&] { return calls == 1; }));
    host.Free(session);
    EXPECT_EQ(calls, 2);
}
} // namespace
