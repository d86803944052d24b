#include "host/RecordedPlay.h"
#include "support/Folders.h"
#include "support/LogCapture.h"
#include "support/Video.h"

#include <corva.h>
#include <quenta.h>

namespace {
const cameras::Recording kHour = {At(0), At(3600)};
constexpr const char* kAnsweredSeeks = R"({"SupportSeek2Playback": 1})";

struct Playback : HostTest
{
    Playback() : HostTest({.routes = {Route::Direct, Route::Relay}, .recordings = {kHour}}) {}

    void Play(const char* device = "{}", unsigned route = QV_ROUTE_DIRECT,
              const cameras::TestCamera* other = nullptr)
    {
        host.PlayAndAwait(other ? *other : camera, {.window = kOffScreenWindow,
                                                    .type = QV_PLAY_PLAYBACK,
                                                    .range = kHour,
                                                    .route = route,
                                                    .device = device});
        ASSERT_TRUE(Reaches(session, 0));
    }

    int Seek(int second) const { return QV_Seek(session, At(second).c_str(), kHour.stop.c_str()); }

    const int session = host.Session();
};

TEST_F(Playback, IsSteeredOnEachRoute)
{
    constexpr const char* kP2PDevice = R"({"P2PVer": 3, "V3Playback": true, "P2PSwitch": 1})";
    const std::pair<unsigned, Route> routes[] = {{QV_ROUTE_DIRECT, Route::Direct},
                                                 {QV_ROUTE_RELAY_ONLY, Route::Relay},
                                                 {QV_ROUTE_P2P, Route::P2P},
                                                 {QV_ROUTE_PRE_CONNECTION, Route::PreConnected}};
    for (const auto& [choice, route] : routes)
    {
        SCOPED_TRACE(choice);
        const cameras::TestCamera device(
            {.routes = {route == Route::PreConnected ? Route::P2P : route}, .recordings = {kHour}});
        if (route == Route::PreConnected)
        {
            auto result = host.PreConnect(device, host.NewSession(), kP2PDevice);
            ASSERT_TRUE(JumpUntil(100ms, [&] { return result.wait_for(0s) == std::future_status::ready; }));
        }
        Play(kP2PDevice, choice, &device);
        EXPECT_EQ(device.Links(route), 1);
        EXPECT_EQ(QV_Pause(session), 0);
        const int held = ShownSecond(session);
        if (route == Route::Relay) // which goes on sending, while the picture holds
        {
            host.Stream().AwaitMore(QV_DATA_STREAM, 25);
            EXPECT_EQ(ShownSecond(session), held);
        }
        EXPECT_EQ(QV_Resume(session), 0);
        EXPECT_TRUE(Reaches(session, held + 1));
        EXPECT_EQ(QV_VantrelCtrl(session, 2, nullptr, 0), 0);
        EXPECT_EQ(QV_RefreshPlay(session), 0);
        EXPECT_EQ(Seek(600), 0);
        EXPECT_TRUE(Reaches(session, 600));
        const int error = QV_GetLastError();
        EXPECT_EQ(QV_Seek(session, nullptr, At(900).c_str()), -1);
        EXPECT_EQ(QV_GetLastError(), error);
        EXPECT_EQ(QV_SetDecPos(session, 0), 0);
        EXPECT_TRUE(Reaches(session, 601));

        const int pauses = route == Route::Relay ? 0 : 1; // the relay is never asked to
        EXPECT_EQ(device.Count(Call::Pause), pauses);
        EXPECT_EQ(device.Count(Call::Resume), pauses);
        EXPECT_EQ(device.Last(Call::Speed)["speed"], "2");
        EXPECT_EQ(device.Last(Call::Seek)["seekId"], "");

        // The play of a current device has no URL to start again with, and needs no times.
        EXPECT_EQ(QV_ChangeRange(session, At(600).c_str(), At(900).c_str()), 0);
        EXPECT_EQ(QV_ChangeRange(session, nullptr, nullptr), 0);
        host.Stream().AwaitMore(QV_DATA_STREAM, 5);
        EXPECT_EQ(device.Links(route), 1);
        host.StopAndAwait();
    }
    EXPECT_EQ(host.Received(QV_MSG_PLAY_STOPPED).size(), std::size(routes));
}

TEST_F(Playback, SlowHalvesAnySpeedDownToAQuarter)
{
    Play();
    ASSERT_EQ(QV_VantrelCtrl(session, 4, nullptr, 0), 0);
    for (const int code : {2, 1, 3, 5})
    {
        EXPECT_EQ(QV_Slow(session), 0);
        EXPECT_EQ(QV_GetScale(session), code);
        EXPECT_EQ(camera.Last(Call::Speed)["speed"], std::to_string(code));
    }
    EXPECT_EQ(QV_Slow(session), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_UNSUPPORTED);
    EXPECT_EQ(QV_VantrelCtrl(session, 5, nullptr, 0), 0);
    EXPECT_EQ(camera.Count(Call::Speed), 5);
}

TEST_F(Playback, ARefusedControlChangesNothing)
{
    Play();
    camera.FailNext(Call::Pause, CORVA_ERROR_OFFLINE);
    camera.FailNext(Call::Speed, CORVA_ERROR_OFFLINE);
    EXPECT_EQ(QV_Pause(session), -1);
    EXPECT_EQ(QV_VantrelCtrl(session, 2, nullptr, 0), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_CAS_DEVICE_UNAVAILABLE);

    // The device takes 32 times, the player stops at 16: had it stayed there, it could not go faster.
    EXPECT_EQ(QV_VantrelCtrl(session, 10, nullptr, 0), -1);
    EXPECT_EQ(camera.Last(Call::Speed)["speed"], "1");
    EXPECT_EQ(QV_GetScale(session), 1);
    EXPECT_EQ(QV_VantrelCtrl(session, 8, nullptr, 0), 0);
    EXPECT_TRUE(Reaches(session, 1));
}

TEST_F(Playback, SteppingAfterAPauseFetchesMoreAtHalfSpeed)
{
    Play();
    ASSERT_EQ(QV_Pause(session), 0);
    ASSERT_EQ(QV_FrameForward(session), 0);
    ASSERT_TRUE(camera.Await(Call::Resume));
    EXPECT_EQ(camera.Last(Call::Speed)["speed"], "3");

    ASSERT_EQ(QV_Pause(session), 0);
    ASSERT_EQ(QV_Resume(session), 0);
    EXPECT_EQ(camera.Last(Call::Speed)["speed"], "1");
}

// Each resume here sets the device's speed again, which the device refuses; its stream runs on all the same.
TEST_F(Playback, AResumeGoesOnAtTheSpeedThatTheDeviceKeeps)
{
    Play();
    const auto resumesRefused = [&] {
        const int speeds = camera.Count(Call::Speed);
        camera.FailNext(Call::Speed, CORVA_ERROR_OFFLINE);
        EXPECT_EQ(QV_Resume(session), 0);
        EXPECT_EQ(camera.Count(Call::Speed), speeds + 1);
        EXPECT_TRUE(Reaches(session, ShownSecond(session) + 1));
    };

    // Paused after the stream was slowed down for single pictures.
    ASSERT_EQ(QV_Pause(session), 0);
    ASSERT_EQ(QV_FrameForward(session), 0);
    ASSERT_TRUE(camera.Await(Call::Resume));
    ASSERT_EQ(camera.Last(Call::Speed)["speed"], "3");
    ASSERT_EQ(QV_Pause(session), 0);
    resumesRefused();

    ASSERT_EQ(QV_FrameForward(session), 0);
    resumesRefused();
    EXPECT_EQ(QV_GetScale(session), 1);
}

TEST_F(Playback, AfterAnAnsweredSeekTheHostGetsOnlyTheNewPosition)
{
    Play(kAnsweredSeeks);
    ASSERT_EQ(Seek(1200), 0);
    EXPECT_NE(camera.Last(Call::Seek)["seekId"], "");
    host.Stream().Await(QV_DATA_SEEK_END);
    EXPECT_TRUE(Reaches(session, 1200));

    // A refused seek waits for nothing, and one without a time is not even asked for.
    EXPECT_NE(QV_Seek(session, At(7200).c_str(), At(7300).c_str()), 0);
    const int refusal = QV_GetLastError();
    const int seeks = camera.Count(Call::Seek);
    EXPECT_EQ(QV_Seek(session, nullptr, kHour.stop.c_str()), -1);
    EXPECT_EQ(QV_GetLastError(), refusal);
    EXPECT_EQ(camera.Count(Call::Seek), seeks);
    host.Stream().AwaitMore(QV_DATA_STREAM, 5);

    host.FastForward(300);
    host.StopAndAwait();
    EXPECT_TRUE(host.Received(QV_MSG_SEEK_TIMEOUT).empty());
}

TEST_F(Playback, AnUnansweredSeekTimesOutOnce)
{
    Play(kAnsweredSeeks);
    camera.IgnoreNextSeek();
    const auto start = WPX_Clock::now();
    ASSERT_EQ(Seek(1200), 0);
    const size_t delivered = host.Stream().Count(QV_DATA_STREAM);
    size_t deliveredWhileWaiting = 0;
    ASSERT_TRUE(JumpUntil(50ms, [&] {
        if (const size_t count = host.Stream().Count(QV_DATA_STREAM); WPX_Clock::now() - start < 5s)
            deliveredWhileWaiting = count - delivered;
        return !host.Received(QV_MSG_SEEK_TIMEOUT).empty();
    }));
    EXPECT_GE(WPX_Clock::now() - start, 5s);
    EXPECT_LE(deliveredWhileWaiting, 1u); // one may have been on its way

    const Message timeout = host.Await(QV_MSG_SEEK_TIMEOUT);
    EXPECT_EQ(timeout.error, QV_ERROR_SEEK_TIMEOUT);
    EXPECT_EQ(timeout.text, "ReceiveSeek TimeOut");
    host.FastForward(300);
    host.StopAndAwait();
    EXPECT_EQ(host.Received(QV_MSG_SEEK_TIMEOUT).size(), 1u);
}

TEST_F(Playback, WithoutAWindowOnlyTheStreamIsSteered)
{
    host.PlayAndAwait(camera, {.type = QV_PLAY_PLAYBACK, .range = kHour, .route = QV_ROUTE_DIRECT});
    camera.FailNext(Call::Pause, CORVA_ERROR_OFFLINE);
    EXPECT_EQ(QV_Pause(session), QV_ERROR_CAS_DEVICE_UNAVAILABLE);
    EXPECT_EQ(QV_Pause(session), 0);

    camera.FailNext(Call::Resume, CORVA_ERROR_OFFLINE);
    EXPECT_EQ(QV_Resume(session), -1);
    EXPECT_EQ(host.Await(QV_MSG_RESUME_FAILED).error, QV_ERROR_CAS_DEVICE_UNAVAILABLE);
    EXPECT_EQ(QV_Resume(session), 0);
    EXPECT_EQ(QV_VantrelCtrl(session, 4, nullptr, 0), 0);
    EXPECT_EQ(QV_GetScale(session), 4);
    host.Stream().AwaitMore(QV_DATA_STREAM, 5);
}

// The speed stays with the session once its play has stopped, and goes back to normal only when the next play
// begins to fetch its stream or to open its file: a play that the host's authentication refuses never does.
TEST_F(Playback, TheSpeedOutlivesItsPlayUntilTheNextOneBegins)
{
    const std::string clip =
        MakeClip(MakeTempFolder() / "clip.mp4", {.frames = 1500, .width = 64, .height = 48});
    QV_SetAuthenticationCallBack([](const char*, int, int, void*) { return 1; }, nullptr);
    // At the latest message of each type. The handler may run after this body, so the record is shared.
    struct Record
    {
        std::mutex lock;
        std::map<int, float> scales;
    };
    const auto scaleOnArrival = std::make_shared<Record>();
    host.OnMessage([scaleOnArrival, session = session](const Message& message) {
        const float scale = QV_GetScale(session);
        const std::lock_guard guard(scaleOnArrival->lock);
        scaleOnArrival->scales[message.type] = scale;
    });

    struct NextPlay
    {
        const char* kind;
        std::function<int()> start;
        int begun; // the first message that the play sends once it has begun
        float scale;
    };
    const NextPlay plays[] = {
        {"a live play", [&] { return host.Play(camera, {.route = QV_ROUTE_DIRECT}); }, QV_MSG_PLAY_STARTED,
         1},
        {"a live play that fails",
         [&] {
             camera.FailNext(Route::Relay, QUENTA_ERROR_OFFLINE);
             return host.Play(camera, {.route = QV_ROUTE_RELAY});
         },
         QV_MSG_PLAY_EXCEPTION, 1},
        {"a file", [&] { return QV_PlayFile(session, clip.c_str(), 0, kOffScreenWindow, nullptr); },
         QV_MSG_FILE_OPENED, 1},
        {"a refused play", [&] { return host.Play(camera, {.device = R"({"StreamAuthType": 1})"}); },
         QV_MSG_PLAY_EXCEPTION, 2},
    };
    for (const NextPlay& next : plays)
    {
        SCOPED_TRACE(next.kind);
        Play();
        ASSERT_EQ(QV_VantrelCtrl(session, 2, nullptr, 0), 0);
        host.StopAndAwait();
        EXPECT_EQ(QV_GetScale(session), 2);

        ASSERT_EQ(next.start(), 0);
        host.Await(next.begun);
        {
            const std::lock_guard guard(scaleOnArrival->lock);
            EXPECT_EQ(scaleOnArrival->scales[next.begun], next.scale);
        }
        host.StopAndAwait();
    }
}

// A switch goes on writing the old file up to the next key frame, and counts that for the new one.
TEST_F(Playback, ARecordingCountsWhatItHasWrittenSinceItsFileBeganAndFortyMore)
{
    using std::filesystem::file_size;
    const std::string first = MakeTempFolder() / "first";
    const std::string second = MakeTempFolder() / "second";
    // Once the notice has come, every frame sent before the pause has reached the recording.
    const auto holdStill = [&] {
        ASSERT_EQ(QV_Pause(session), 0);
        camera.Notify(Route::Direct, 10020, 0);
        host.Await(QV_MSG_CAS_NOTICE_10020);
    };

    Play();
    ASSERT_EQ(QV_StartSave(session, first.c_str(), QV_PACK_PS), 0);
    host.FastForward(30);
    holdStill();
    const auto atTheSwitch = file_size(first);
    EXPECT_EQ(QV_GetRecordFileSize(session), atTheSwitch + 40);
    ASSERT_EQ(QV_SwitchFile(session, second.c_str()), 0);
    EXPECT_EQ(QV_GetRecordFileSize(session), 40);

    ASSERT_EQ(QV_Resume(session), 0);
    host.FastForward(60);
    holdStill();
    ASSERT_GT(file_size(first), atTheSwitch);
    EXPECT_EQ(QV_GetRecordFileSize(session), file_size(first) - atTheSwitch + file_size(second) + 40);
}

TEST_F(Playback, TheControlsNeedAPlayOfTheirKind)
{
    const auto errorOf = [](int result) { return result == -1 ? QV_GetLastError() : 0; };
    const auto speedUp = [](int index) { return QV_VantrelCtrl(index, 2, nullptr, 0); };
    const auto dropHeld = [](int index) { return QV_ChangeRange(index, nullptr, nullptr); };
    for (const auto control : {QV_Pause, QV_Resume, QV_Slow, QV_FrameForward, QV_RefreshPlay, +dropHeld})
    {
        EXPECT_EQ(errorOf(speedUp(session)), QV_ERROR_UNSUPPORTED);
        EXPECT_EQ(errorOf(control(session)), QV_ERROR_WRONG_ORDER);
    }

    host.PlayAndAwait(camera, {.window = kOffScreenWindow});
    for (const auto control : {QV_Slow, QV_FrameForward, +speedUp})
        EXPECT_EQ(errorOf(control(session)), QV_ERROR_UNSUPPORTED);
    EXPECT_EQ(dropHeld(session), 0);
}

TEST_F(Playback, ADownloadWithAWindowMakesNoReportAndHasNoPlayerWhilePaused)
{
    host.PlayAndAwait(
        camera,
        {.window = kOffScreenWindow, .type = QV_PLAY_DOWNLOAD, .range = kHour, .route = QV_ROUTE_DIRECT});
    EXPECT_EQ(camera.Last(Route::Direct)["begin"], kHour.start);
    ASSERT_EQ(QV_Pause(session), 0);
    EXPECT_EQ(QV_RefreshPlay(session), -1);
    EXPECT_EQ(ShownSecond(session), -1);
    ASSERT_EQ(QV_Resume(session), 0);
    EXPECT_TRUE(Eventually([&] { return ShownSecond(session) >= 0; }));

    host.StopAndAwait();
    EXPECT_TRUE(host.Received(QV_MSG_PLAYBACK_REPORT).empty());
    EXPECT_TRUE(host.Received(QV_MSG_PREVIEW_REPORT).empty());
}

TEST_F(Playback, AnEncryptedLivePictureGoesOnAfterAPause)
{
    const cameras::TestCamera encrypted({.key = "ABCDEF"});
    host.PlayAndAwait(encrypted, {.window = kOffScreenWindow});
    ASSERT_EQ(QV_Pause(session), 0);
    EXPECT_EQ(encrypted.Count(Call::Pause), 0);
    ASSERT_EQ(QV_Resume(session), 0);

    // The new player waits for a key frame.
    host.FastForward(30);
    int time[6];
    EXPECT_TRUE(Eventually([&] { return QV_GetOSDTime(session, time) == 0; }));
    host.StopAndAwait();
}

TEST_F(Playback, TheControlsMayRaceEachOtherAndTheStop)
{
    std::atomic<bool> done = false;
    const auto steer = [&](std::function<void()> control) {
        return std::jthread([&done, control] {
            for (; !done; std::this_thread::sleep_for(1ms))
                control();
        });
    };
    const std::jthread threads[] = {
        steer([&] { QV_Pause(session), QV_FrameForward(session), QV_Resume(session); }),
        steer([&] { QV_Slow(session), QV_VantrelCtrl(session, 4, nullptr, 0); }),
        steer([&] { Seek(600), QV_ChangeRange(session, nullptr, nullptr); })};

    for (int round = 0; round < 5; ++round)
    {
        const int seeks = camera.Count(Call::Seek);
        host.Play(camera, {.window = kOffScreenWindow,
                           .type = QV_PLAY_PLAYBACK,
                           .range = kHour,
                           .route = QV_ROUTE_DIRECT,
                           .device = kAnsweredSeeks});
        EXPECT_TRUE(camera.Await(Call::Seek, seeks + 5));
        QV_Stop_V17(session);
        EXPECT_NO_THROW(host.Await(QV_MSG_PLAY_STOPPED));
        EXPECT_EQ(camera.Links(Route::Direct), 0);
        EXPECT_EQ(ShownSecond(session), -1);
    }
    done = true;
}

// A recording of several times the player's buffer, which the camera sends as fast as it is taken.
struct FlowControl : testing::TestWithParam<unsigned>
{
    static constexpr int kSeconds = 100;

    void PlayUntilSuspended()
    {
        QV_SetDataCallBack(session, nullptr, nullptr, nullptr);
        pictures.Watch(session);
        host.PlayAndAwait(
            camera,
            {.window = kOffScreenWindow, .type = QV_PLAY_PLAYBACK, .range = range, .route = GetParam()});
        ASSERT_TRUE(Eventually([&] { return log.Contains("PlayBackCtrl suspend getting stream!"); }));
    }

    const cameras::Recording range = {At(0), At(kSeconds)};
    const LogCapture log;
    const cameras::TestServers servers;
    cameras::TestCamera camera{{.source = MakeClip(MakeTempFolder() / "noise.mp4", {.lossless = true}),
                                .routes = {Route::Direct, Route::Relay},
                                .recordings = {range},
                                .playbackPace = 0}};
    PictureCount pictures;
    Host host;
    const int session = host.Session();
};

TEST_P(FlowControl, LosesNoFrameEvenAfterACloudReplayWhichHasNone)
{
    QV_SetDataCallBack(session, nullptr, nullptr, nullptr);
    QV_StartCloudReplay(session, nullptr, CloudServerJson().c_str(), CloudFileJson(camera, range).c_str());
    host.Await(QV_MSG_PLAY_STARTED);
    host.StopAndAwait();
    PlayUntilSuspended();

    // The clock moves only while pictures come, so that a slow machine does not look like a silent camera.
    int seen = 0;
    EXPECT_TRUE(Eventually([&] {
        if (const int count = pictures.Value(); std::exchange(seen, count) != count)
            wpx::JumpClock(1s);
        return !host.Received(QV_MSG_PLAYBACK_ENDED).empty();
    }));
    EXPECT_EQ(pictures.Value(), kSeconds * 25);
    EXPECT_EQ(camera.Count(Call::Resume) > 0, GetParam() == QV_ROUTE_DIRECT);
}

TEST_P(FlowControl, AHeldStreamCanBeMovedAndReplaced)
{
    PlayUntilSuspended();
    ASSERT_EQ(QV_Seek(session, At(35).c_str(), range.stop.c_str()), 0);
    EXPECT_TRUE(Reaches(session, 35));
    ASSERT_EQ(QV_Pause(session), 0);
    host.PlayAndAwait(camera);
    host.StopAndAwait();
}

INSTANTIATE_TEST_SUITE_P(Route, FlowControl, testing::Values(QV_ROUTE_DIRECT, QV_ROUTE_RELAY_ONLY));
} // namespace
