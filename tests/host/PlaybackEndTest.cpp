#include "host/RecordedPlay.h"

#include <corva.h>

#include <ctime>

namespace {
const cameras::Recording kRecording = {"20240105T100000Z", "20240105T100100Z"};

// Worked out before the library runs: the thread sanitizer cannot see the lock inside mktime.
const int64_t kHalfAMinuteIn = [] {
    std::tm time{.tm_sec = 30, .tm_hour = 10, .tm_mday = 5, .tm_year = 2024 - 1900, .tm_isdst = -1};
    return std::mktime(&time);
}();

struct PlaybackEnd : HostTest
{
    PlaybackEnd() : HostTest({.routes = {Route::Direct}, .recordings = {kRecording}}) {}

    void Play(const char* stop)
    {
        host.PlayAndAwait(camera, {.window = kOffScreenWindow,
                                   .type = QV_PLAY_PLAYBACK,
                                   .range = {kRecording.start, stop},
                                   .route = QV_ROUTE_DIRECT});
        int time[6];
        ASSERT_TRUE(Eventually([&] { return QV_GetOSDTime(host.Session(), time) == 0; }));
    }
};

TEST_F(PlaybackEnd, AnEndMarkLongBeforeTheEndOfTheRangeIsAnEarlyEnd)
{
    Play(kRecording.stop.c_str());
    camera.Silence(Route::Direct);

    // The mark counts only once the player has shown what it holds.
    ASSERT_TRUE(Eventually([&] {
        camera.Inject(Route::Direct, CORVA_DATA_END);
        return !host.Received(QV_MSG_PLAYBACK_ENDED_EARLY).empty();
    }));
    host.Await(QV_MSG_PLAY_STOPPED);
    EXPECT_EQ(host.Received(QV_MSG_PLAYBACK_ENDED_EARLY).size(), 1u);
    EXPECT_TRUE(host.Received(QV_MSG_PLAYBACK_ENDED).empty());
}

TEST_F(PlaybackEnd, AnEndMarkOnceTheEndOfTheRangeWasShownTellsThatTime)
{
    // Beyond the range, so that the camera's own final mark is far away.
    Play(At(30).c_str());
    ASSERT_EQ(QV_Seek(host.Session(), At(30).c_str(), kRecording.stop.c_str()), 0);
    ASSERT_TRUE(Reaches(host.Session(), 30));
    camera.Silence(Route::Direct);
    ASSERT_TRUE(Eventually([&] {
        camera.Inject(Route::Direct, CORVA_DATA_END);
        return !host.Received(QV_MSG_PLAYBACK_ENDED).empty();
    }));

    EXPECT_EQ(host.Await(QV_MSG_PLAYBACK_ENDED).AsJson()["LastOSDTime"].asInt64(), kHalfAMinuteIn);
    host.Await(QV_MSG_PLAY_STOPPED);
}

TEST_F(PlaybackEnd, OneThatHasArrivedWholeNeitherHoldsUpNorEndsWhatReplacesIt)
{
    const cameras::TestCamera fast(
        {.routes = {Route::Direct}, .recordings = {kRecording}, .playbackPace = 0});
    const auto receiveWhole = [&] {
        const size_t marks = host.Stream().Count(QV_DATA_FINAL_END);
        host.PlayAndAwait(fast, {.window = kOffScreenWindow,
                                 .type = QV_PLAY_PLAYBACK,
                                 .range = kRecording,
                                 .route = QV_ROUTE_DIRECT});
        host.Stream().Await(QV_DATA_FINAL_END, marks + 1);
    };
    receiveWhole();
    receiveWhole();
    QV_StartDownloadCloudFile_V17(host.Session(), CloudServerJson().c_str(),
                                  CloudFileJson(camera, {At(0), At(1)}).c_str());
    host.Await(QV_MSG_DOWNLOAD_ENDED);
    EXPECT_TRUE(host.Received(QV_MSG_PLAYBACK_ENDED).empty());
}

// The player still has most of the ten seconds to show when all of them have arrived, and shows them only
// while the host lets the picture go on.
TEST_F(PlaybackEnd, OneThatHasArrivedWholeEndsOnceTheHostLetsItsPictureGoOn)
{
    // Three times what the player has to show, and the most that it may show on its way to the hold, in ms.
    constexpr auto kHeld = 30s;
    constexpr int kShownOnTheWay = 1000;
    const cameras::TestCamera fast(
        {.routes = {Route::Direct}, .recordings = {kRecording}, .playbackPace = 0});
    for (const auto hold : {&QV_Pause, &QV_FrameForward})
    {
        const size_t ends = host.Received(QV_MSG_PLAYBACK_ENDED).size();
        const size_t marks = host.Stream().Count(QV_DATA_FINAL_END);
        host.PlayAndAwait(fast, {.window = kOffScreenWindow,
                                 .type = QV_PLAY_PLAYBACK,
                                 .range = {kRecording.start, At(10)},
                                 .route = QV_ROUTE_DIRECT});
        host.Stream().Await(QV_DATA_FINAL_END, marks + 1);
        ASSERT_EQ(hold(host.Session()), 0);
        const int held = QV_GetPlayedTime(host.Session());
        const auto later = WPX_Clock::now() + kHeld;
        ASSERT_TRUE(JumpUntil(100ms, [&] { return WPX_Clock::now() >= later; }));
        EXPECT_LT(QV_GetPlayedTime(host.Session()), held + kShownOnTheWay);
        EXPECT_EQ(host.Received(QV_MSG_PLAYBACK_ENDED).size(), ends);

        ASSERT_EQ(QV_Resume(host.Session()), 0);
        host.AwaitJumping(10ms, QV_MSG_PLAYBACK_ENDED);
        host.Await(QV_MSG_PLAY_STOPPED);
    }
}

TEST_F(PlaybackEnd, ALostPlaybackFailsInsteadOfReconnecting)
{
    Play(kRecording.stop.c_str());
    camera.Cut(Route::Direct);
    EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_HEAD_TIMEOUT);
    host.StopAndAwait();
    EXPECT_TRUE(host.Received(QV_MSG_PLAY_RECONNECTING).empty());
}

// Also where the range runs far past the end of the recording: nothing counts as missing then.
TEST_F(PlaybackEnd, TheFinalMarkEndsThePlayOnceAllIsShown)
{
    for (const std::string& stop : {At(2), At(82)})
    {
        Play(stop.c_str());
        EXPECT_EQ(host.AwaitJumping(10ms, QV_MSG_PLAYBACK_ENDED).text, "");
        host.Await(QV_MSG_PLAY_STOPPED);
        EXPECT_EQ(host.Stream().All().back().type, QV_DATA_FINAL_END);
    }
    EXPECT_EQ(host.Received(QV_MSG_PLAYBACK_REPORT).size(), 2u);
    EXPECT_TRUE(host.Received(QV_MSG_PLAYBACK_ENDED_EARLY).empty());
}
} // namespace
