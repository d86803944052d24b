/*
 * Plays a live preview from a test camera through the QV_ interface and checks what a host gets
 * out of it: messages, stream data, reports and recorded files. A test starts a play with the host
 * object, lets frames pass, and compares the results with what the camera sent or was told to do.
 * The tests of a fixture work on one session, so a play is stopped, and its stop awaited, before
 * that session plays again. Where a play may take several routes, the text of its started message
 * tells which one it took: "8" for the relay, "5" for a direct link.
 */
#include "host/Host.h"
#include "support/Folders.h"
#include "support/LogCapture.h"
#include "support/Video.h"
#include "support/Waiting.h"

#include <Rendix.h>
#include <corva.h>
#include <quenta.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {
// The callers need the texts in the order of their arrival: one compares the whole list, another
// takes the last entry, which requires at least one progress message.
std::vector<std::string> ProgressTexts(const Host& host)
{
    std::vector<std::string> texts;
    for (const Message& message : host.Received(QV_MSG_PLAY_PROGRESS))
        texts.push_back(message.text);
    return texts;
}

struct RouteCase
{
    // Becomes the end of the generated test's name, so GoogleTest needs it to be unique among the
    // cases.
    const char* name;
    Route route;
    // A key that is not empty makes the test expect QV_MSG_KEY_RESOLVED ahead of the other
    // messages.
    const char* key;
    bool rtp;
    // The container of the recordings, spread over the cases so that both routes are recorded as
    // MP4 and as PS.
    unsigned packType;
};

// The camera offers just the route of the case, so a play cannot pass by falling back to the other
// one.
struct EveryRoute : HostTest, testing::WithParamInterface<RouteCase>
{
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can be used in
    // the initializer.
    EveryRoute() : HostTest({.key = GetParam().key, .routes = {GetParam().route}, .rtp = GetParam().rtp}) {}
};

INSTANTIATE_TEST_SUITE_P(
    LivePreview, EveryRoute,
    testing::Values(RouteCase{"Relay", Route::Relay, "", false, QV_PACK_MP4},
                    RouteCase{"RelayEncrypted", Route::Relay, "key-0f-the-door", false, QV_PACK_PS},
                    RouteCase{"Direct", Route::Direct, "", false, QV_PACK_PS},
                    RouteCase{"DirectEncrypted", Route::Direct, "key-0f-the-door", false, QV_PACK_MP4},
                    RouteCase{"DirectEncryptedRtp", Route::Direct, "key-0f-the-door", true, QV_PACK_MP4}),
    [](const auto& test) { return test.param.name; });

TEST_P(EveryRoute, PlaysReportsAndRecordsEveryFrameAcrossTwoFiles)
{
    const bool relay = GetParam().route == Route::Relay;
    const int session = host.Session();
    const std::string first = MakeTempFolder() / "first";
    const std::string second = MakeTempFolder() / "second";

    EXPECT_EQ(host.PlayAndAwait(camera, {.window = kOffScreenWindow}).text, relay ? "8" : "5");
    char operationId[QV_OPERATION_ID_SIZE];
    ASSERT_EQ(QV_GetPlayOperationId(session, operationId), 0);
    const Json::Value report = host.Await(QV_MSG_PREVIEW_REPORT).AsJson();
    EXPECT_EQ(report["Ret"], 1);
    EXPECT_EQ(report["seq"], 0);
    EXPECT_EQ(report["OpId"], operationId);
    EXPECT_EQ(report["DevNatType"], 3);
    EXPECT_TRUE(report["TimeDetail"].isMember("openplayer"));
    EXPECT_TRUE(report[relay ? "VTDU_V17" : "DIRECT_LAN_V17"].isObject());

    // Frames pass before the save, so the recording has to begin in the middle of a running
    // stream.
    host.FastForward(12);
    EXPECT_EQ(QV_GetRecordFileSize(session), GetParam().rtp ? 40 : 0); // the header of the re-packed stream
    ASSERT_EQ(QV_StartSave(session, first.c_str(), GetParam().packType), 0);
    host.FastForward(30);
    // Switches without a stop in between; the checks below prove that no frame is lost or repeated
    // at the seam.
    ASSERT_EQ(QV_SwitchFile(session, second.c_str()), 0);
    host.FastForward(60);
    EXPECT_EQ(host.StopAndAwait().text, "Play Stop"); // which completes the file

    auto pictures = FrameChecksums(first);
    const auto rest = FrameChecksums(second);
    // These floors keep the run check below from being made on a mere handful of pictures.
    EXPECT_GE(pictures.size(), 25u);
    EXPECT_GE(rest.size(), 25u);
    pictures.insert(pictures.end(), rest.begin(), rest.end());
    EXPECT_TRUE(IsUnbrokenRun(pictures, PatternChecksums()));
    // Checks the seam by the numbers in the pictures: if the first file ends with 41, the second
    // has to begin with 42.
    EXPECT_EQ(PicturesOfFile(first).back().number + 1, PicturesOfFile(second).front().number);

    std::vector<int> expected = {QV_MSG_PLAY_PROGRESS, QV_MSG_PLAY_PROGRESS,  QV_MSG_PLAY_PROGRESS,
                                 QV_MSG_PLAY_STARTED,  QV_MSG_PREVIEW_REPORT, QV_MSG_PLAY_STOPPED};
    // The key is resolved before the first progress message, so its entry goes to the front.
    if (!camera.Key().empty())
        expected.insert(expected.begin(), QV_MSG_KEY_RESOLVED);
    // Comparing the whole list also catches a message that is repeated, out of order or not
    // expected at all.
    EXPECT_EQ(host.Types(), expected);
    EXPECT_THAT(ProgressTexts(host),
                ElementsAre("Task successfully added to the queue", "Task execution started",
                            "Stream retrieval succeeded, task completed"));
    EXPECT_EQ(camera.Links(GetParam().route), 0);
}

// Offers both routes, so that a test can choose one or watch a play fall back from one to the
// other.
struct LivePreview : HostTest
{
    LivePreview() : HostTest({.routes = {Route::Relay, Route::Direct}}) {}
};

TEST_F(LivePreview, WithoutAWindowTheStreamGoesToTheDataCallbackAlone)
{
    host.PlayAndAwait(camera);
    host.FastForward(10);

    EXPECT_EQ(host.Stream().All().front().type, QV_DATA_HEADER);
    const std::string bytes = host.Stream().Bytes();
    EXPECT_TRUE(AreConsecutive(PicturesOf({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})));
    int width = 0;
    int height = 0;
    // The size comes from a player, and a play without a window has none to ask.
    EXPECT_EQ(QV_GetPictureSize(host.Session(), &width, &height), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_WRONG_ORDER);
}

TEST_F(LivePreview, APacketWritesNoLogLine)
{
    const std::string path = MakeTempFolder() / "recording.mp4";
    host.PlayAndAwait(
        camera, {.window = kOffScreenWindow, .route = QV_ROUTE_RELAY, .device = R"({"VtduTimeLimit": 600})"});
    ASSERT_EQ(QV_StartSave(host.Session(), path.c_str(), QV_PACK_MP4), 0);

    // Starts capturing after the calls that begin the play and the recording, so that their own
    // lines are left out.
    const LogCapture log;
    host.FastForward(200);
    // A single line for each of the 200 steps would already exceed the limit four times over.
    EXPECT_LT(std::ranges::count(log.Text(), '\n'), 50) << log.Text(); // the start may still be ending
}

TEST_F(LivePreview, AFastStreamDeviceThatIsKnownToBeReachableIsNotKeptOnTheRelay)
{
    ASSERT_EQ(QV_CheckDeviceDirect(host.ClientId(), DeviceJson(camera).c_str(), ServerJson().c_str()), 1);

    // This play is the control: being known as reachable does not by itself take a device off the
    // relay, but FastStream in the next play does.
    EXPECT_EQ(host.PlayAndAwait(camera, {.route = QV_ROUTE_RELAY_ONLY}).text, "8");
    host.StopAndAwait();
    EXPECT_EQ(
        host.PlayAndAwait(camera, {.route = QV_ROUTE_RELAY_ONLY, .device = R"({"FastStream": 1})"}).text,
        "5");
}

TEST_F(LivePreview, ReportsEachRouteThatFails)
{
    camera.FailNext(Route::Direct, CORVA_ERROR_CONNECT_REFUSED);
    // The direct attempt fails, and the same play goes on over the relay.
    EXPECT_EQ(host.PlayAndAwait(camera, {.route = QV_ROUTE_DIRECT}).text, "8");

    // Two reports come from this one play, in the order of the attempts: seq 0 for the failed
    // direct link, then seq 1 for the relay.
    const Message failure = host.Await(QV_MSG_PREVIEW_REPORT);
    EXPECT_EQ(failure.error, QV_ERROR_CAS_DIRECT_FAILED);
    EXPECT_EQ(failure.AsJson()["Ret"], 2);
    EXPECT_EQ(failure.AsJson()["Type"], 5);
    EXPECT_EQ(host.Await(QV_MSG_PREVIEW_REPORT).AsJson()["seq"], 1);
    host.StopAndAwait();

    camera.FailNext(Route::Relay, QUENTA_ERROR_OFFLINE);
    // Uses Play and not PlayAndAwait, because a play that fails sends no started message to wait
    // for.
    host.Play(camera, {.route = QV_ROUTE_RELAY});
    EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_RELAY_5404);
    // The count of reports begins again with each play.
    EXPECT_EQ(host.Await(QV_MSG_PREVIEW_REPORT).AsJson()["seq"], 0);
    EXPECT_EQ(ProgressTexts(host).back(), "Stream retrieval failed, stopping stream");
}

TEST_F(LivePreview, AnExpiredOperationCodeIsRenewedForTheNextPlay)
{
    host.PlayAndAwait(camera, {.route = QV_ROUTE_DIRECT});
    host.StopAndAwait();
    camera.ExpireCode();

    // The play that meets the expired code does not wait for a new one but takes the relay; the
    // play after it is direct again.
    EXPECT_EQ(host.PlayAndAwait(camera, {.route = QV_ROUTE_DIRECT}).text, "8");
    host.StopAndAwait();
    EXPECT_EQ(host.PlayAndAwait(camera, {.route = QV_ROUTE_DIRECT}).text, "5");
}

TEST_F(LivePreview, AsksTheHostWhenTheDeviceWantsThat)
{
    // Allows the business type of a preview, but not its business class.
    QV_SetAuthenticationCallBack([](const char*, int, int business, void*) { return business; }, nullptr);

    // With StreamAuthType 2 the callback is asked about the business class, which it refuses; with
    // 1, below, about the type, which it allows.
    host.Play(camera, {.device = R"({"StreamAuthType": 2})"});
    const Message refusal = host.Await(QV_MSG_PLAY_EXCEPTION);
    EXPECT_EQ(refusal.error, QV_ERROR_AUTH_FAILED);
    EXPECT_EQ(refusal.text, "auth failed");
    // The refusal comes before any connection, so the camera must not have seen an attempt.
    EXPECT_THAT(camera.Attempts(), IsEmpty());

    host.StopAndAwait();
    host.PlayAndAwait(camera, {.device = R"({"StreamAuthType": 1})"});
}

TEST_F(LivePreview, AWrongKeyFailsThePlay)
{
    const cameras::TestCamera locked({.key = "the-right-key"});
    host.Play(locked, {.window = kOffScreenWindow,
                       .device = R"({"PermanentKey": "another-key", "CloseKeyAuth": 1})"});
    // The library's own error code is added to a base, which tells the host at which step it
    // arose.
    EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_BASE_PLAYER_OPEN + int{RNDX_ERROR_KEY});
    host.StopAndAwait();
    EXPECT_EQ(locked.Links(Route::Relay), 0);
}

TEST_F(LivePreview, TheRelayTimeLimitStopsThePlay)
{
    host.PlayAndAwait(
        camera, {.window = kOffScreenWindow, .route = QV_ROUTE_RELAY, .device = R"({"VtduTimeLimit": 2})"});
    // The message carries the limit itself, here 2, in its error field; the play then stops
    // without a call from the host.
    EXPECT_EQ(host.AwaitJumping(10ms, QV_MSG_RELAY_TIME_LIMIT).error, 2);
    host.Await(QV_MSG_PLAY_STOPPED);
    EXPECT_GE(host.Stream().Count(QV_DATA_STREAM), 50u);
    EXPECT_EQ(camera.Links(Route::Relay), 0);
}

TEST_F(LivePreview, ARecordingHasItsOrderOfCallsAndItsTimes)
{
    const int session = host.Session();
    const std::string path = MakeTempFolder() / "recording.mp4";
    // Reads the last error only after a -1, so a call that succeeds against expectation shows as
    // QV_ERROR_NONE and not as an older error.
    const auto errorOf = [](int result) { return result == -1 ? QV_GetLastError() : QV_ERROR_NONE; };
    int time[6];

    EXPECT_EQ(errorOf(QV_StartSave(session, path.c_str(), QV_PACK_MP4)), QV_ERROR_CONVERTER_START);
    host.PlayAndAwait(camera, {.window = kOffScreenWindow});
    EXPECT_EQ(QV_GetSpecificTime(session, time, QV_TIME_START), -1);
    EXPECT_EQ(errorOf(QV_SwitchFile(session, path.c_str())), QV_ERROR_WRONG_ORDER);
    EXPECT_EQ(QV_StopSave(session), -1);
    // A start that fails must leave nothing behind, or the proper start below would be refused as
    // a second one.
    EXPECT_EQ(errorOf(QV_StartSave(session, "/no/such/folder/a.mp4", QV_PACK_MP4)), QV_ERROR_CONVERTER_START);

    ASSERT_EQ(QV_StartSave(session, path.c_str(), QV_PACK_MP4), 0);
    EXPECT_EQ(errorOf(QV_StartSave(session, path.c_str(), QV_PACK_MP4)), QV_ERROR_UNSUPPORTED);
    // A failed switch leaves the recording running into its first file, which the size and the
    // consecutive pictures below confirm.
    EXPECT_EQ(errorOf(QV_SwitchFile(session, "/no/such/folder/b.mp4")), QV_ERROR_CONVERTER_SWITCH);
    host.FastForward(75);
    EXPECT_GT(QV_GetRecordFileSize(session), 1000);
    ASSERT_EQ(QV_StopSave(session), 0);
    EXPECT_EQ(QV_GetRecordFileSize(session), 0);

    const auto pictures = PicturesOfFile(path);
    ASSERT_TRUE(AreConsecutive(pictures));
    // Spelling out std::pair in the first entry fixes the element type, which cannot be deduced
    // from the bare braces of the second.
    for (const auto& [selector, picture] :
         {std::pair{QV_TIME_START, pictures.front()}, {QV_TIME_END, pictures.back()}})
    {
        // The division drops the fraction: a picture at 61.96 s counts as second 61.
        const time_t seconds = picture.time / 1s;
        tm local{};
        localtime_r(&seconds, &local);
        ASSERT_EQ(QV_GetSpecificTime(session, time, selector), 0);
        // The session gives local time, while tm counts years from 1900 and months from 0: 124 and
        // 0 stand for January 2024.
        EXPECT_THAT(time, ElementsAre(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                      local.tm_min, local.tm_sec));
    }

    // On Linux /dev/full can be opened but fails each write for lack of space, so the start
    // succeeds and the stop has to report the error.
    ASSERT_EQ(QV_StartSave(session, "/dev/full", QV_PACK_PS), 0);
    host.FastForward(5);
    EXPECT_EQ(errorOf(QV_StopSave(session)), QV_ERROR_FILE_WRITE);

    // The times stay, but the header of a play that has stopped starts no recording of the next.
    host.StopAndAwait();
    EXPECT_EQ(QV_GetSpecificTime(session, time, QV_TIME_START), 0);
    EXPECT_EQ(errorOf(QV_StartSave(session, path.c_str(), QV_PACK_MP4)), QV_ERROR_CONVERTER_START);

    // Without a window the stream goes only to the host, and no empty file is left behind.
    const std::string unseen = MakeTempFolder() / "unseen.mp4";
    host.PlayAndAwait(camera);
    EXPECT_EQ(errorOf(QV_StartSave(session, unseen.c_str(), QV_PACK_MP4)), QV_ERROR_UNSUPPORTED);
    EXPECT_FALSE(std::filesystem::exists(unseen));
}

TEST_F(LivePreview, RecordingsThatStartWhileFramesArriveLoseAndRepeatNone)
{
    host.PlayAndAwait(camera, {.window = kOffScreenWindow, .route = QV_ROUTE_DIRECT});
    for (int round = 0; round < 10; ++round)
    {
        const std::string path = MakeTempFolder() / "recording.ps";
        // Waits for fresh data, so that the jump and the start of the recording fall into a
        // flowing stream.
        host.Stream().AwaitMore(QV_DATA_STREAM);
        wpx::JumpClock(700ms); // a burst of frames
        ASSERT_EQ(QV_StartSave(host.Session(), path.c_str(), QV_PACK_PS), 0);
        host.FastForward(5);
        ASSERT_EQ(QV_StopSave(host.Session()), 0);
        // Where a recording begins is left open; a gap or a repeated picture is what fails the
        // round.
        EXPECT_TRUE(AreConsecutive(PicturesOfFile(path))) << "round " << round;
    }
}
} // namespace

// The token callbacks cannot be unset, so the refusing one gets a process of its own.
TEST(LivePreviewToken, ARefusalOfTheHostsTokenCallbackEndsARelayPlayWithTheRelaysCode)
{
    InFreshProcess([] {
        const cameras::TestServers servers;
        const cameras::TestCamera camera;
        Host host;
        QV_SetFnGetTokenCallBack([](const char*, int, char*, void*) { return -7; }, nullptr);

        // Allows the relay alone, so that no direct link can hide the refusal.
        host.Play(camera, {.route = QV_ROUTE_RELAY_ONLY});
        EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).error, QV_ERROR_RELAY_TOKEN_EXPIRED);
        const Message report = host.Await(QV_MSG_PREVIEW_REPORT);
        EXPECT_EQ(report.error, QV_ERROR_RELAY_TOKEN_EXPIRED);
        // The exception gives the relay's code; the callback's own -7 appears here, added to the
        // base of the token errors.
        EXPECT_EQ(report.AsJson()["VTDU_V17"]["GetTokenErr"], QV_ERROR_BASE_TOKEN - 7);
    });
}
