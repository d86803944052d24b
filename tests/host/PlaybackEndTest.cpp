#include "host/Host.h"
#include "support/Waiting.h"

#include <corva.h>

namespace {
const cameras::Recording kRecording = {"20240105T100000Z", "20240105T100100Z"};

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

TEST_F(PlaybackEnd, ALostPlaybackFailsInsteadOfReconnecting)
{
    Play(kRecording.stop.c_str());
    camera.Cut(Route::Direct);
    EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_HEAD_TIMEOUT);
    host.StopAndAwait();
    EXPECT_TRUE(host.Received(QV_MSG_PLAY_RECONNECTING).empty());
}

TEST_F(PlaybackEnd, TheFinalMarkEndsThePlayOnceAllIsShown)
{
    Play("20240105T100002Z");
    host.AwaitJumping(10ms, QV_MSG_PLAYBACK_ENDED);
    host.Await(QV_MSG_PLAY_STOPPED);
    EXPECT_EQ(host.Stream().All().back().type, QV_DATA_FINAL_END);
    EXPECT_EQ(host.Received(QV_MSG_PLAYBACK_REPORT).size(), 1u);
}
} // namespace
