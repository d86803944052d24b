/*
 * Plays video files through a session and checks their messages, positions, speed and cover
 * pictures, and how a file takes over from a preview or from another file. The clips are
 * generated, or recorded from a test camera, in a temporary folder. The fixture's tests use one
 * session, on which a new file replaces what is playing. Most waits move the clock in jumps or
 * poll for a condition, since a file plays on while the test makes its calls.
 */
#include "host/RecordedPlay.h"
#include "support/Folders.h"
#include "support/Video.h"

#include <Rendix.h>

using testing::ElementsAre;

namespace {
struct LocalFile : testing::Test
{
    int Play(const std::string& path, unsigned startMs = 0) const
    {
        return QV_PlayFile(session, path.c_str(), startMs, kOffScreenWindow, nullptr);
    }

    std::string MinuteClip(const char* name = "minute.mp4") const
    {
        // 1500 frames at 25 a second last 60 seconds, the length that the tests below rely on.
        return MakeClip(folder / name, {.frames = 1500, .width = 64, .height = 48});
    }

    // For 20'000 it accepts 20'001 to 29'999 ms: playback must have moved on from the position,
    // yet not be somewhere else in the clip.
    bool PlaysFrom(int ms) const
    {
        return Eventually([&] {
            const int played = QV_GetPlayedTime(session);
            return played > ms && played < ms + 10'000;
        });
    }

    const std::filesystem::path folder = MakeTempFolder();
    PictureCount pictures;
    cameras::TestServers servers;
    // Declared after the servers and the picture count, so it is destroyed before them.
    Host host;
    const int session = host.Session();
};

TEST_F(LocalFile, ARecordedPreviewPlaysToItsEndAndGetsACover)
{
    const cameras::TestCamera camera({.key = "ABCDEF"});
    const std::string path = folder / "preview.mp4";
    host.PlayAndAwait(camera, {.window = kOffScreenWindow});
    ASSERT_EQ(QV_StartSave(session, path.c_str(), QV_PACK_MP4), 0);
    const int64_t start = WPX_TimeNowSeconds();
    // Records until the clock has moved on by four whole seconds, so that the file has a length to
    // report.
    while (WPX_TimeNowSeconds() < start + 4)
        host.FastForward(10);
    host.StopAndAwait();

    // Watching starts before the file does, so that its first picture is counted too.
    pictures.Watch(session);
    ASSERT_EQ(Play(path), 0);
    EXPECT_GE(host.Await(QV_MSG_FILE_OPENED).error, 1);
    host.AwaitJumping(50ms, QV_MSG_FILE_ENDED);
    host.Await(QV_MSG_PLAY_STOPPED);
    EXPECT_EQ(pictures.Value(), std::ssize(PicturesOfFile(path)));

    char cover[1024];
    // Goes in as the size of the buffer and comes back as the length of the cover's path: the
    // video's path plus the four characters of ".jpg".
    int length = sizeof(cover);
    ASSERT_EQ(QV_GetCorverFormLocalVideo(path.c_str(), cover, &length), 0);
    EXPECT_EQ(cover, path + ".jpg");
    EXPECT_EQ(length, std::ssize(path) + 4);
    EXPECT_EQ(LoadImage(cover).Bars(), kPatternBars);
}

TEST_F(LocalFile, IsPositionedAndSteered)
{
    const std::string path = MinuteClip();
    Play(path, 20'000);
    // The error field of this message carries the file's length in seconds.
    EXPECT_EQ(host.Await(QV_MSG_FILE_OPENED).error, 60);
    EXPECT_TRUE(PlaysFrom(20'000));
    EXPECT_EQ(QV_SetDecPos(session, 40'000), 0);
    EXPECT_TRUE(PlaysFrom(40'000));

    // It has no stream to count or to record.
    unsigned figures[2];
    uint64_t total = 0;
    ASSERT_EQ(QV_StreamInfo(session, &figures[0], &figures[1], &total), 0);
    EXPECT_THAT(figures, ElementsAre(25u, 0u));
    EXPECT_EQ(total, 40u);
    EXPECT_EQ(QV_StartSave(session, (folder / "copy.mp4").c_str(), QV_PACK_MP4), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_CONVERTER_START);

    // The same file only moves, here back to its start.
    Play(path);
    EXPECT_TRUE(PlaysFrom(0));

    // From a quarter of the speed, and out of a pause.
    ASSERT_EQ(QV_VantrelCtrl(session, 5, nullptr, 0), 0);
    ASSERT_EQ(QV_Pause(session), 0);
    ASSERT_EQ(QV_VantrelCtrl(session, 4, nullptr, 0), 0);
    EXPECT_TRUE(RunsFourTimesAsFast(session));

    // Without a window, too, it has a player.
    QV_PlayFile(session, MakeClip(folder / "other.mp4").c_str(), 0, nullptr, nullptr);
    int size[2];
    EXPECT_TRUE(Eventually([&] { return QV_GetPictureSize(session, &size[0], &size[1]) == 0; }));
    host.AwaitJumping(50ms, QV_MSG_FILE_ENDED);
    // One stop belongs to the first file, which the second replaced, and the other to the second
    // file's own end.
    host.Await(QV_MSG_PLAY_STOPPED);
    host.Await(QV_MSG_PLAY_STOPPED);
    // Playing the same path again has sent nothing: each of the two files was opened once.
    EXPECT_THAT(host.Types(), ElementsAre(QV_MSG_FILE_OPENED, QV_MSG_PLAY_STOPPED, QV_MSG_FILE_OPENED,
                                          QV_MSG_FILE_ENDED, QV_MSG_PLAY_STOPPED));
}

TEST_F(LocalFile, IsNotMovedPastItsEndAndEndsWhenMovedToIt)
{
    Play(MinuteClip(), 20'000);
    host.Await(QV_MSG_FILE_OPENED);
    EXPECT_TRUE(PlaysFrom(20'000));
    // One millisecond past the end is accepted with 0 but moves nothing, as the played time shows;
    // exactly 60'000 ends the file.
    EXPECT_EQ(QV_SetDecPos(session, 60'001), 0);
    EXPECT_LT(QV_GetPlayedTime(session), 30'000);
    EXPECT_EQ(QV_SetDecPos(session, 60'000), 0);
    host.Await(QV_MSG_FILE_ENDED);
    host.Await(QV_MSG_PLAY_STOPPED);
}

TEST_F(LocalFile, EndsAPreviewOfWhichNothingIsLeftForTheNextOne)
{
    const cameras::TestCamera first;
    cameras::TestCamera second({.routes = {Route::Direct}});
    host.PlayAndAwait(first, {.window = kOffScreenWindow});
    Play(MakeClip(folder / "short.mp4", {.frames = 3}));
    // This first stop is that of the preview, which the file has ended; the file's own follows its
    // end.
    host.Await(QV_MSG_PLAY_STOPPED);
    host.Await(QV_MSG_FILE_ENDED);
    host.Await(QV_MSG_PLAY_STOPPED);

    host.PlayAndAwait(second, {.window = kOffScreenWindow, .route = QV_ROUTE_DIRECT});
    // The session restores the cut link by itself. Anything kept from the first preview would show
    // as a link to the wrong camera.
    second.Cut(Route::Direct);
    host.Await(QV_MSG_PLAY_STARTED);
    EXPECT_EQ(second.Links(Route::Direct), 1);
    EXPECT_EQ(first.Links(Route::Relay), 0);
}

TEST_F(LocalFile, TheNextFileCanBeAskedForAtTheEndOfTheLast)
{
    const std::string path = MakeClip(folder / "short.mp4", {.frames = 3});
    std::atomic<int> ends = 0;
    host.OnMessage([&](const Message& message) {
        // The first play and four from this handler make five ends; at the fifth the condition is
        // false and no further file starts.
        if (message.type == QV_MSG_FILE_ENDED && ++ends < 5)
            Play(path);
    });
    Play(path);
    EXPECT_TRUE(JumpUntil(20ms, [&] { return ends == 5; }));
    // The handler refers to locals of this test, while the host belongs to the fixture and
    // outlives them.
    host.Finish();
}

TEST_F(LocalFile, AFileThatDoesNotOpenLeavesNoPlayerAndNoCover)
{
    const std::string path = folder / "text.mp4";
    WriteFile(path, "no video");
    Play(path);
    EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_BASE_PLAYER + int{RNDX_ERROR_OPEN_FILE});
    EXPECT_EQ(QV_SetDecPos(session, 0), -1);
    EXPECT_THAT(host.Types(), ElementsAre(QV_MSG_PLAY_EXCEPTION));

    char cover[8] = "stale";
    // A length of 0 leaves no room even for an empty text, so the buffer must stay untouched and
    // the call gives -1.
    int length = 0;
    EXPECT_EQ(QV_GetCorverFormLocalVideo(path.c_str(), cover, &length), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_BASE_PLAYER + int{RNDX_ERROR_OPEN_FILE});
    EXPECT_STREQ(cover, "stale");
    length = sizeof(cover);
    // With room in the buffer the same failure comes back as the result itself, and the old text
    // is cleared.
    EXPECT_EQ(QV_GetCorverFormLocalVideo(path.c_str(), cover, &length), RNDX_ERROR_OPEN_FILE);
    EXPECT_STREQ(cover, "");
    EXPECT_FALSE(std::filesystem::exists(path + ".jpg"));
}
} // namespace
