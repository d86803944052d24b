#include "host/Host.h"
#include "support/Folders.h"
#include "support/Video.h"
#include "support/Waiting.h"

#include <corva.h>
#include <quenta.h>

using testing::IsEmpty;
using testing::SizeIs;

namespace {
struct Reconnect : HostTest
{
    Reconnect() : HostTest({.routes = {Route::Relay, Route::Direct}}) {}

    void Play(unsigned route = QV_ROUTE_DIRECT)
    {
        host.PlayAndAwait(camera, {.window = kOffScreenWindow, .route = route});
    }

    void GoOffline(int relayError = QUENTA_ERROR_CONNECT_REFUSED)
    {
        camera.FailNext(Route::Direct, CORVA_ERROR_CONNECT_REFUSED, cameras::kAlways);
        camera.FailNext(Route::Relay, relayError, cameras::kAlways);
        camera.Cut(Route::Direct);
    }

    bool ShowsPictures()
    {
        const int before = QV_GetPlayedTime(host.Session());
        return Eventually([&] { return QV_GetPlayedTime(host.Session()) > before; });
    }
};

TEST_F(Reconnect, ARouteThatIsCutAgainAndAgainComesBackWithItsRecordingAndSound)
{
    const std::string path = MakeTempFolder() / "recording.mp4";
    Play();
    ASSERT_EQ(QV_OpenSound(host.Session()), 0);
    ASSERT_EQ(QV_SetVolume(host.Session(), 1234), 0);
    ASSERT_EQ(QV_StartSave(host.Session(), path.c_str(), QV_PACK_MP4), 0);

    for (int cut = 1; cut <= 6; ++cut)
    {
        camera.Cut(Route::Direct);
        host.Await(QV_MSG_PLAY_RECONNECTING);
        EXPECT_EQ(host.Await(QV_MSG_PLAY_STARTED).text, "5");
    }
    EXPECT_TRUE(ShowsPictures());
    EXPECT_EQ(QV_GetVolume(host.Session()), 1234);
    EXPECT_EQ(camera.Links(Route::Direct), 1);

    host.FastForward(50);
    host.StopAndAwait();
    EXPECT_EQ(host.Received(QV_MSG_PREVIEW_REPORT).back().AsJson()["seq"], 6);

    // Each new stream begins at the camera's last key frame, so pictures may repeat; none is damaged.
    EXPECT_GE(FrameChecksums(path).size(), 40u);
}

TEST_F(Reconnect, ARouteThatFallsSilentComesBack)
{
    Play(QV_ROUTE_RELAY);
    camera.Silence(Route::Relay);
    wpx::JumpClock(20s);

    host.Await(QV_MSG_PLAY_RECONNECTING);
    host.Await(QV_MSG_PLAY_STARTED);
    EXPECT_TRUE(ShowsPictures());
    EXPECT_EQ(camera.Links(Route::Relay), 1);
}

// Its port is opened as for a file and decodes nothing, so only the stream can tell that it has fallen
// silent.
TEST_F(Reconnect, ACachedPlaybackWithAWindowIsWatchedForItsStreamAlone)
{
    // Three periods of the stream check, each with its second look a second later, and some to spare.
    constexpr int kSecondsOfThreeChecks = 35;
    host.PlayAndAwait(camera, {.window = kOffScreenWindow,
                               .type = QV_PLAY_CACHED_PLAYBACK,
                               .range = {"20240105T100000Z", "20240105T100100Z"},
                               .route = QV_ROUTE_DIRECT});
    host.Await(QV_MSG_PLAYBACK_REPORT);
    const size_t told = host.All().size();
    // A second at a time, each once the stream has brought more: it never falls silent for the check.
    for (int second = 0; second < kSecondsOfThreeChecks; ++second)
    {
        const size_t delivered = host.Stream().Count(QV_DATA_STREAM);
        wpx::JumpClock(1s);
        host.Stream().Await(QV_DATA_STREAM, delivered + 1);
    }
    EXPECT_EQ(camera.Count(Route::Direct), 1);
    EXPECT_EQ(camera.Links(Route::Direct), 1);

    camera.Silence(Route::Direct);
    wpx::JumpClock(20s);
    host.Await(QV_MSG_PLAY_RECONNECTING);
    const std::vector<Message> all = host.All();
    ASSERT_GT(all.size(), told);
    EXPECT_EQ(all[told].type, QV_MSG_PLAY_RECONNECTING) << "the first message after the start: " << all[told];
}

TEST_F(Reconnect, ARouteThatComesBackWithoutAPictureIsLeftForTheRelay)
{
    Play();
    ASSERT_TRUE(ShowsPictures());
    camera.Silence(Route::Direct);
    camera.SilenceNext(Route::Direct, cameras::TestCamera::After::Header);
    wpx::JumpClock(20s);
    host.Stream().Await(QV_DATA_HEADER, 2);
    camera.Inject(Route::Direct, CORVA_DATA_STREAM, "no picture");
    ASSERT_EQ(host.Await(QV_MSG_PLAY_STARTED).text, "5");

    wpx::JumpClock(20s);
    EXPECT_EQ(host.Await(QV_MSG_PLAY_STARTED).text, "8");
    EXPECT_EQ(camera.Count(Route::Direct), 2);
}

TEST_F(Reconnect, GivesUpAfterFourTriesOfWhichOnlyTheFirstIsDirect)
{
    Play();
    GoOffline();
    for (int tries = 1; tries <= 4; ++tries)
    {
        host.AwaitJumping(100ms, QV_MSG_PLAY_RECONNECTING);
        EXPECT_EQ(host.Await(QV_MSG_PLAY_RECONNECT_FAILED).error,
                  QV_ERROR_BASE_RELAY + int{QUENTA_ERROR_CONNECT_REFUSED});
        EXPECT_THAT(host.Received(QV_MSG_PLAY_EXCEPTION), IsEmpty());
        EXPECT_EQ(QV_StartSave(host.Session(), "unused", QV_PACK_PS), -1);
        EXPECT_EQ(QV_GetLastError(), QV_ERROR_UNSUPPORTED);
    }
    EXPECT_EQ(host.AwaitJumping(100ms, QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_NONE);
    host.StopAndAwait();

    EXPECT_THAT(host.Received(QV_MSG_PLAY_RECONNECTING), SizeIs(4));
    EXPECT_EQ(camera.Count(Route::Direct), 2);
}

TEST_F(Reconnect, AFinalErrorStopsThePlayAtOnce)
{
    Play();
    GoOffline(QUENTA_ERROR_OFFLINE);
    EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_RELAY_5404);
    host.Await(QV_MSG_PLAY_STOPPED);
    EXPECT_THAT(host.Received(QV_MSG_PLAY_RECONNECTING), SizeIs(1));
}

TEST_F(Reconnect, AStopEndsItQuietly)
{
    Play();
    GoOffline();
    host.Await(QV_MSG_PLAY_RECONNECT_FAILED);
    host.StopAndAwait();
    wpx::JumpClock(60s);
    host.Finish();

    EXPECT_THAT(host.Received(QV_MSG_PLAY_RECONNECTING), SizeIs(1));
    EXPECT_THAT(host.Received(QV_MSG_PLAY_EXCEPTION), IsEmpty());
}

TEST_F(Reconnect, GoesToTheFirstCameraSinceTheLastStop)
{
    cameras::TestCamera other({.routes = {Route::Direct}});
    const PlayOptions direct = {.window = kOffScreenWindow, .route = QV_ROUTE_DIRECT};

    // This stop comes before the session has run any start.
    host.Play(other, direct);
    host.StopAndAwait();
    const size_t starts = host.Received(QV_MSG_PLAY_STARTED).size();
    for (size_t i = 0; i < starts; ++i)
        host.Await(QV_MSG_PLAY_STARTED);

    host.PlayAndAwait(camera, direct);
    host.PlayAndAwait(other, direct);
    EXPECT_EQ(camera.Links(Route::Direct), 0);

    other.Cut(Route::Direct);
    host.Await(QV_MSG_PLAY_STARTED);
    EXPECT_EQ(camera.Links(Route::Direct), 1);
    EXPECT_EQ(other.Links(Route::Direct), 0);
}
} // namespace
