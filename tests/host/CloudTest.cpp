/*
 * Runs cloud replays and range downloads of one host session against a test camera that holds an
 * hour of encrypted recording. The fixture's helpers turn times and a few JSON changes into a
 * start call. The return value tells whether the call was taken, and what came of it arrives later
 * as messages, so tests await a message before they judge the camera's requests. A start that
 * carries an Offset moves what is already open instead of opening it again.
 */
#include "host/RecordedPlay.h"
#include "support/Folders.h"
#include "support/LogCapture.h"
#include "support/Video.h"

#include <Rendix.h>
#include <corva.h>

using testing::ElementsAre;

namespace {
const cameras::Recording kHour = {At(0), At(3600)};

// The offset is an absolute time, not a distance: OffsetTo(600) names the moment ten minutes into
// kHour.
std::string OffsetTo(int second)
{
    return R"({"Offset": ")" + At(second) + "\"}";
}

struct Cloud : HostTest
{
    Cloud() : HostTest({.key = "cloud-key-7", .recordings = {kHour}}) {}

    // Returns 1 when the start was taken, 0 when there is no usable key and -1 when the JSON
    // cannot be parsed. A 1 promises no picture, as a refused authorisation is still reported by
    // message.
    int Replay(std::string_view changes = "{}", void* window = kOffScreenWindow)
    {
        return QV_StartCloudReplay(session, window, CloudServerJson().c_str(),
                                   CloudFileJson(camera, kHour, changes).c_str());
    }

    int Download(int from, int to, std::string_view changes = "{}")
    {
        return QV_StartDownloadCloudFile_V17(session, CloudServerJson().c_str(),
                                             CloudFileJson(camera, {At(from), At(to)}, changes).c_str());
    }

    const int session = host.Session();
};

TEST_F(Cloud, AnEncryptedFileIsReplayedSteeredAndEnds)
{
    const LogCapture log;
    ASSERT_EQ(Replay(), 1);
    host.Await(QV_MSG_KEY_RESOLVED);
    host.Await(QV_MSG_PLAY_STARTED);
    char id[QV_OPERATION_ID_SIZE];
    ASSERT_EQ(QV_GetPlayOperationId(session, id), 0);
    EXPECT_EQ(host.Await(QV_MSG_PLAYBACK_REPORT).AsJson()["OpId"], id);
    // Slow needs the time of a shown picture, so the first one has to be on the screen by then.
    ASSERT_TRUE(Reaches(session, 0));

    ASSERT_EQ(QV_Slow(session), 0);
    EXPECT_THAT(camera.Last(Call::Speed)["osdTime"], testing::StartsWith("20240105T1000"));
    for (const int scale : {0, 11})
    {
        EXPECT_EQ(QV_VantrelCtrl(session, scale, At(1).c_str(), 0), -1);
        EXPECT_EQ(QV_GetLastError(), QV_ERROR_BAD_ARGUMENT);
    }
    EXPECT_EQ(QV_GetScale(session), 3);
    ASSERT_EQ(QV_Pause(session), 0);

    // An offset moves it, whatever its speed and its pause, and is announced like a start.
    const size_t steps = host.Received(QV_MSG_PLAY_PROGRESS).size();
    ASSERT_EQ(Replay(OffsetTo(600)), 1);
    ASSERT_TRUE(Reaches(session, 600));
    EXPECT_EQ(host.AwaitJumping(20ms, QV_MSG_PLAY_STARTED).text, "");
    EXPECT_EQ(host.Received(QV_MSG_PLAY_PROGRESS).size(), steps);
    EXPECT_EQ(camera.Last(Call::Speed)["speed"], "1");

    // Storage is asked for no time all the same, and refuses.
    EXPECT_EQ(QV_ChangeRange(session, nullptr, nullptr), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_BASE_CAS + int{CORVA_ERROR_PARAMETER});
    ASSERT_EQ(QV_ChangeRange(session, At(1200).c_str(), nullptr), 0);
    ASSERT_TRUE(Reaches(session, 1200));
    // Kept because a Seek without times fails without setting an error of its own, so the earlier
    // value must still stand.
    const int error = QV_GetLastError();
    EXPECT_EQ(QV_Seek(session, nullptr, nullptr), -1);
    EXPECT_EQ(QV_GetLastError(), error);
    // One second before the recording's stop, so the replay soon runs into its end by itself.
    ASSERT_EQ(QV_Seek(session, At(3599).c_str(), kHour.stop.c_str()), 0);
    host.AwaitJumping(10ms, QV_MSG_PLAYBACK_ENDED);
    host.Await(QV_MSG_PLAY_STOPPED);

    // The offset, the changed range and the seek all used the link of the first start.
    EXPECT_EQ(camera.Count(Route::Cloud), 1);
    for (const std::string& secret : {camera.Key(), KeyMd5(camera.Key()), std::string("cloud-ticket-88d0")})
        EXPECT_FALSE(log.Contains(secret)) << secret;
}

TEST_F(Cloud, AReplayReportsWhyItDoesNotStart)
{
    EXPECT_EQ(Replay(R"({"PermanentKey": null})"), 0);
    EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_NO_DEVICE_KEY);
    // Here the start is taken and the refusal follows by message, whereas the missing key above
    // already shows in the return value.
    EXPECT_EQ(Replay(R"({"StreamAuthType": 1})"), 1);
    EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_AUTH_FAILED);
    EXPECT_EQ(Replay(OffsetTo(60)), 1);
    EXPECT_EQ(host.Await(QV_MSG_CLOUD_SEEK_FAILED).error, QV_ERROR_WRONG_ORDER);
    EXPECT_EQ(QV_StartCloudReplay(session, nullptr, "{}", "{"), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_JSON_PARSE);
    EXPECT_EQ(camera.Count(Route::Cloud), 0);

    camera.FailNext(Route::Cloud, CORVA_ERROR_OFFLINE);
    Replay();
    EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_CAS_DEVICE_UNAVAILABLE);
}

// As a device's play does: the key goes to the player unchecked, and is not stored.
TEST_F(Cloud, AReplayWithCloseKeyAuthUsesItsKeyUnchecked)
{
    // The start is taken with a wrong key, and it is the player that fails to open.
    ASSERT_EQ(Replay(R"({"PermanentKey": "another", "CloseKeyAuth": 1})"), 1);
    EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_BASE_PLAYER_OPEN + int{RNDX_ERROR_KEY});
    host.StopAndAwait();
    ASSERT_EQ(Replay(R"({"CloseKeyAuth": 1})"), 1);
    host.Await(QV_MSG_PLAY_STARTED);
    host.StopAndAwait();
    EXPECT_TRUE(host.Received(QV_MSG_KEY_RESOLVED).empty());

    // A key stored by the replays above would have served this one, so its failure shows that none
    // was kept.
    EXPECT_EQ(Replay(R"({"PermanentKey": null})"), 0);
    EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_NO_DEVICE_KEY);
}

TEST_F(Cloud, AReplayWithoutAWindowGoesToTheHostAndAStopCutsItsSeekShort)
{
    // The callback gets this counter's address and may run on another thread, hence the atomic. It
    // is unset below, before the counter goes out of scope.
    std::atomic<int> displays = 0;
    QV_SetDisplayCallBack(
        session,
        [](int, const char*, int, int, int, int64_t, int, void* count) {
            ++*static_cast<std::atomic<int>*>(count);
        },
        &displays);
    Replay("{}", /*window=*/nullptr);
    host.Stream().Await(QV_DATA_STREAM, 5);
    EXPECT_EQ(ShownSecond(session), -1);

    // Its player takes the calls that steer it, but is given nothing to show.
    EXPECT_EQ(QV_ResetPlayWnd(session, nullptr), 0);
    EXPECT_EQ(QV_RefreshPlay(session), 0);
    EXPECT_EQ(QV_OpenSound(session), 0);
    EXPECT_EQ(QV_CloseSound(session), 0);
    EXPECT_EQ(QV_GetPlayedTime(session), 0);
    int size[2];
    EXPECT_EQ(QV_GetPictureSize(session, &size[0], &size[1]), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_BASE_PLAYER + int{RNDX_ERROR_NO_PICTURE});
    EXPECT_EQ(QV_Slow(session), -1); // there is no time on the screen to ask for it with
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_BAD_ARGUMENT);
    EXPECT_EQ(QV_FrameForward(session), 0);
    host.Stream().AwaitMore(QV_DATA_STREAM, 5);
    const std::string recording = MakeTempFolder() / "replay.mp4";
    EXPECT_EQ(QV_StartSave(session, recording.c_str(), QV_PACK_MP4), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_UNSUPPORTED);
    EXPECT_FALSE(std::filesystem::exists(recording));

    // Two hours in lies past the recording's single hour, so this seek is refused, but the replay
    // stays open for the next.
    Replay(OffsetTo(7200), nullptr);
    EXPECT_EQ(host.Await(QV_MSG_CLOUD_SEEK_FAILED).error, QV_ERROR_BASE_CAS + int{CORVA_ERROR_NO_RECORDING});
    Replay(OffsetTo(60), nullptr);
    // The refused seek counts as well, so two means that the second has reached the camera and the
    // stop meets it there.
    ASSERT_TRUE(camera.Await(Call::Seek, 2));
    const auto start = WPX_Clock::now();
    host.StopAndAwait();
    EXPECT_LT(WPX_Clock::now() - start, 1900ms);
    EXPECT_EQ(displays, 0);
    QV_SetDisplayCallBack(session, nullptr, nullptr);

    // The stopped session counts as a live play, and as one without a window.
    EXPECT_EQ(QV_VantrelCtrl(session, 2, nullptr, 0), -1);
    EXPECT_EQ(QV_Pause(session), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_UNSUPPORTED);
}

TEST_F(Cloud, ARangeIsDownloadedWholeIntoTheDataCallback)
{
    // Two failed tries are made good by the third, while the three failures set further down use
    // up the tries.
    camera.FailNext(Route::Cloud, CORVA_ERROR_OFFLINE, 2);
    ASSERT_EQ(Download(10, 14), 0);
    host.Await(QV_MSG_DOWNLOAD_ENDED);
    const std::string bytes = host.Stream().Bytes();
    const auto pictures = PicturesOf({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    // Four seconds at 25 pictures a second. A retry that lost or repeated data would break the
    // run.
    EXPECT_EQ(pictures.size(), 100u);
    EXPECT_TRUE(AreConsecutive(pictures));

    camera.FailNext(Route::Cloud, CORVA_ERROR_OFFLINE, 3);
    Download(20, 21);
    EXPECT_EQ(host.Await(QV_MSG_DOWNLOAD_FAILED).error, QV_ERROR_CAS_DEVICE_UNAVAILABLE);
    EXPECT_EQ(camera.Links(Route::Cloud), 0);
    // Each start first posts a STOPPED. The first three messages belong to the range that arrived,
    // the last two to the one that failed.
    EXPECT_THAT(host.Types(),
                ElementsAre(QV_MSG_DOWNLOAD_STOPPED, QV_MSG_DOWNLOAD_STARTED, QV_MSG_DOWNLOAD_ENDED,
                            QV_MSG_DOWNLOAD_STOPPED, QV_MSG_DOWNLOAD_FAILED));
}

TEST_F(Cloud, EachRequestStartsOnlyTheOldestRange)
{
    // These come while the task thread is busy with the first.
    camera.OnRequest(Route::Cloud, [&] {
        // Without this, later requests would queue ranges too, and the queue might never run dry.
        if (camera.Count(Route::Cloud) > 1)
            return;
        for (const int from : {10, 10, 20})
            Download(from, from + 1);
    });
    Download(0, 1);
    ASSERT_TRUE(camera.Await(Route::Cloud, 2));
    Download(30, 31);
    ASSERT_TRUE(camera.Await(Route::Cloud, 3));
    host.Finish();

    std::vector<std::string> begins;
    for (const cameras::Request& request : camera.Requests(Route::Cloud))
        begins.push_back(request["begin"]);
    // The range at 10 was asked for twice but fetched once, and 30 has not been requested when the
    // host finishes.
    EXPECT_THAT(begins, ElementsAre(At(0), At(10), At(20)));
}

TEST_F(Cloud, AnOffsetMovesTheOpenDownload)
{
    Download(0, 2);
    host.Await(QV_MSG_DOWNLOAD_ENDED);
    // The same range again, moved on by a second: the camera gets a seek, and no second STARTED is
    // posted.
    Download(0, 2, OffsetTo(1));
    host.Await(QV_MSG_DOWNLOAD_ENDED);
    EXPECT_EQ(camera.Last(Call::Seek)["begin"], At(1));
    EXPECT_EQ(host.Received(QV_MSG_DOWNLOAD_STARTED).size(), 1u);
}

TEST_F(Cloud, EitherStopEndsAnOpenWithoutAnotherTryAndLeavesTheSessionUsable)
{
    int opens = 0;
    for (const auto stop : {QV_StopDownloadCloudFile_V17, QV_Stop})
    {
        camera.SilenceNext(Route::Cloud, cameras::TestCamera::After::Open);
        Download(0, 1);
        // This STOPPED comes from the start itself and has to be taken here, or it would satisfy
        // the await after the stop.
        host.Await(QV_MSG_DOWNLOAD_STOPPED);
        ASSERT_TRUE(camera.AwaitLinks(Route::Cloud, 1));
        if (stop == QV_Stop)
            Download(5, 6); // dropped with the queue
        EXPECT_EQ(stop(session), 0);
        host.Await(stop == QV_Stop ? int{QV_MSG_PLAY_STOPPED} : int{QV_MSG_DOWNLOAD_STOPPED});
        // One request a round: the open that was broken off is not retried, and the range at 5
        // never reaches the camera.
        EXPECT_EQ(camera.Count(Route::Cloud), ++opens);
        EXPECT_EQ(camera.Links(Route::Cloud), 0);
    }

    Download(10, 11);
    host.Await(QV_MSG_DOWNLOAD_ENDED);
    EXPECT_EQ(camera.Last(Route::Cloud)["begin"], At(10));
    EXPECT_TRUE(host.Received(QV_MSG_DOWNLOAD_FAILED).empty());
}
} // namespace
