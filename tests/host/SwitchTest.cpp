/*
 * Checks that a preview which starts on the relay or the proxy moves to a side route without
 * losing or repeating a picture, and that it stays where it is when the move fails. The scene
 * plays and records, lets a pre-connection ask for the switch, and drives the clock by the
 * stream's own progress, so that time does not run ahead of the data. Parameterized suites run the
 * same steps for two kinds of switch; the outcome is read from the camera's links, the switch
 * report or the log, and the recorded file.
 */
#include "host/Host.h"
#include "support/Folders.h"
#include "support/LogCapture.h"
#include "support/Video.h"
#include "support/Waiting.h"

#include <corva.h>
#include <json/writer.h>

using After = cameras::TestCamera::After;
using testing::IsEmpty;
using testing::SizeIs;

namespace {
// One kind of switch: the device description that turns it on, the camera route its side stream
// takes, and the type number expected in its report.
struct Kind
{
    const char* name;
    const char* device;
    Route side;
    int reportType;
};

constexpr Kind kPreConnected = {"PreConnected", R"({"P2PSwitch": 1})", Route::PreConnected, 10};
constexpr Kind kOldP2P = {"OldP2P", R"({"OldP2PSwitch": 1})", Route::P2P, 7};

// A route that is this many frames behind never catches up with the relay.
constexpr int kFarBehind = 100;

bool IsSwitchThread()
{
    // The buffer starts out zeroed, so a failed call leaves an empty name and the answer is false.
    // Sixteen bytes with the terminator are the limit for a thread name on Linux.
    char name[16] = "";
    pthread_getname_np(pthread_self(), name, sizeof name);
    return std::string_view(name).starts_with("switch");
}

// A recorded preview on the relay, and a second session that keeps the camera's pre-connection.
class SwitchScene : public HostTest
{
protected:
    explicit SwitchScene(Kind switchKind, cameras::Description description = {})
        : HostTest(std::move(description)), kind(switchKind)
    {}
    ~SwitchScene() override
    {
        // A test that ends early may leave the camera's request handler waiting for this event. It
        // is released before the library finishes, so that the finish cannot hang on it.
        m_recording.Set();
        host.Finish();
    }

    void Play(unsigned route = QV_ROUTE_AUTO)
    {
        const PlayOptions options = {.window = kOffScreenWindow, .route = route, .device = kind.device};
        ASSERT_EQ(host.PlayAndAwait(camera, options).text, "8");
    }

    // The older kind of switch begins with the play; the other needs its link first.
    void PlayAndRecord()
    {
        // Holds the side stream's request until the recording runs. Otherwise the move could be
        // over before the file begins, and the file would not show the cut-over.
        camera.OnRequest(kind.side, [this] { m_recording.Wait(); });
        Play();
        ASSERT_EQ(QV_StartSave(host.Session(), path.c_str(), QV_PACK_MP4), 0);
        m_recording.Set();
        if (kind.side == Route::PreConnected)
            RenewPreConnection();
    }

    // This asks for a switch of either kind.
    void RenewPreConnection()
    {
        // The stop is expected to return 0 even when the keeper holds no pre-connection, as on the
        // first call of a test.
        ASSERT_EQ(QV_StopPreConnection(keeper), 0);
        auto result = host.PreConnect(camera, keeper);
        ASSERT_TRUE(RunUntil([&] { return IsReady(result); }));
        ASSERT_EQ(result.get(), 0);
    }

    // With a link that stands already, a play that is sent to the relay begins its switch at once.
    void PreConnectBeforehand()
    {
        auto result = host.PreConnect(camera, keeper);
        // Jumps the clock at a fixed pace, because no play exists yet. RunUntil moves the clock
        // only after the stream has grown and would stand still here.
        ASSERT_TRUE(JumpUntil(100ms, [&] { return IsReady(result); }));
    }

    // Jumps the clock picture by picture, each time the stream has brought something and come to rest.
    [[nodiscard]] bool RunUntil(const std::function<bool()>& holds)
    {
        uint64_t seen = 0;
        uint64_t atLastJump = 0;
        return Eventually([&] {
            if (holds())
                return true;
            unsigned rate = 0;
            uint64_t total = 0;
            QV_StreamInfo(host.Session(), &rate, &rate, &total);
            // The clock jumps when the byte total has stayed the same for two polls and has grown
            // since the last jump. With totals of 0, 500, 500, 500, the second poll only notes the
            // 500, the third jumps, and the fourth does not, since nothing new has come. The first
            // comparison must come first: while it fails, the short circuit leaves the total of
            // the last jump untouched.
            if (std::exchange(seen, total) == total && std::exchange(atLastJump, total) != total)
                wpx::JumpClock(streamformat::kUsualInterval);
            return false;
        });
    }

    void RunFor(std::chrono::milliseconds time)
    {
        // The end is measured on the clock that RunUntil jumps, so a second here passes as fast as
        // the pictures arrive. It may overshoot by part of a picture interval.
        const auto end = WPX_Clock::now() + time;
        ASSERT_TRUE(RunUntil([&] { return WPX_Clock::now() > end; }));
    }

    // Waits for one more successful move than the test has awaited so far: the first call needs
    // one report, the second needs two. It has to be called once per expected move, or the count
    // no longer fits the reports.
    Json::Value AwaitMove()
    {
        const size_t before = m_moves++;
        EXPECT_TRUE(RunUntil([&] { return host.Received(QV_MSG_SWITCH_REPORT).size() > before; }));
        EXPECT_EQ(camera.Links(Route::Relay), 0);
        EXPECT_EQ(camera.Links(kind.side), 1);
        const Message report = host.Await(QV_MSG_SWITCH_REPORT, host.Session());
        EXPECT_EQ(report.error, 0);
        return report.AsJson();
    }

    // Plays on for a while, stops, and looks at everything that has come out.
    void ExpectEveryFrameOnce()
    {
        // The file must still grow after the move, which shows that the recording goes on with
        // pictures from the side stream.
        const int recorded = QV_GetRecordFileSize(host.Session());
        RunFor(1s);
        EXPECT_TRUE(RunUntil([&] { return QV_GetRecordFileSize(host.Session()) > recorded; }));
        EXPECT_TRUE(Eventually([] { return ThreadCount("switch") == 0; }));
        host.StopAndAwait();
        EXPECT_EQ(OpenLinks(), 0);
        EXPECT_THAT(host.Received(QV_MSG_PLAY_RECONNECTING), IsEmpty());

        // The first check looks at the numbering of the pictures in the file, the second at what
        // they show once decoded. The stop above comes before both, so the file is no longer being
        // written.
        EXPECT_TRUE(AreConsecutive(PicturesOfFile(path)));
        EXPECT_TRUE(IsUnbrokenRun(FrameChecksums(path), PatternChecksums()));
        if (!host.Stream().All().empty())
            ExpectUnbrokenData();
    }

    // Joins all delivered packets and looks for gaps across the cut-over. A second header would
    // tell the host that a new stream has begun, so there must be exactly one.
    void ExpectUnbrokenData()
    {
        const std::string bytes = host.Stream().Bytes();
        EXPECT_TRUE(
            AreConsecutive(PicturesOf({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})));
        EXPECT_EQ(host.Stream().Count(QV_DATA_HEADER), 1u);
    }

    // Leaves out the proxy route, so a test that starts there has to check that link itself.
    int OpenLinks() const { return camera.Links(Route::Relay) + camera.Links(kind.side); }

    const Kind kind;
    // Holds the pre-connection in a session apart from the one that plays, so it can be dropped
    // and renewed without touching the preview.
    const int keeper = host.NewSession();
    const std::string path = MakeTempFolder() / "recording.mp4";

private:
    WPX_Event m_recording;
    size_t m_moves = 0;
};

// Works for any parameter type with a name member. GoogleTest accepts letters and digits here and
// needs the names within a suite to be different.
const auto kByName = [](const auto& test) { return std::string(test.param.name); };

// One successful move. Without the data callback the recording is the sole consumer of the stream,
// and ExpectEveryFrameOnce then checks the file alone.
struct Move
{
    const char* name;
    Kind kind;
    bool dataCallback;
    const char* key = "";
    bool rtp = false;
};

struct Moving : SwitchScene, testing::WithParamInterface<Move>
{
    Moving() : SwitchScene(GetParam().kind, {.key = GetParam().key, .rtp = GetParam().rtp}) {}
};

TEST_P(Moving, LosesNoFrameAndClosesTheRelay)
{
    if (!GetParam().dataCallback)
        QV_SetDataCallBack(host.Session(), nullptr, nullptr, nullptr);
    PlayAndRecord();

    const Json::Value report = AwaitMove();
    EXPECT_EQ(report["Type"], kind.reportType);
    EXPECT_EQ(report["Err"], 0);
    // A completed move carries status 4; the failures tabled further down carry 0, 5, 7 or 8.
    EXPECT_EQ(report["SwitchInfo"]["ErrCode"], 4);
    EXPECT_GT(report["SwitchInfo"]["Cost"], 1000);
    ExpectEveryFrameOnce();
}

INSTANTIATE_TEST_SUITE_P(Switch, Moving,
                         testing::Values(Move{"PreConnected", kPreConnected, true},
                                         Move{"PreConnectedWithoutCallback", kPreConnected, false},
                                         Move{"OldP2P", kOldP2P, true},
                                         Move{"OldP2PWithoutCallback", kOldP2P, false},
                                         Move{"EncryptedRtp", kOldP2P, true, "stream-key", true}),
                         kByName);

// The ways a switch fails: the camera refuses the side stream, falls silent after its header, or
// lags 100 frames behind so that the two streams do not meet. LosesItsLink uses the same lag to
// keep the switch busy and then takes its pre-connection away.
enum class Fault
{
    Refused,
    Stalls,
    NeverLinesUp,
    LosesItsLink
};

// One failing switch, with the error and the status that its logged report must show.
struct Failure
{
    const char* name;
    Kind kind;
    Fault fault;
    int error;
    int status;
};

struct Failing : SwitchScene, testing::WithParamInterface<Failure>
{
    Failing() : SwitchScene(GetParam().kind) {}

    // The host is not told of a failed switch.
    Json::Value AwaitLoggedReport()
    {
        constexpr std::string_view kMark = "P2P Switch Stream Statistics Report:";
        EXPECT_TRUE(RunUntil([&] { return log.Contains(kMark); }));
        // Parses the text behind the first mark in the log, so a later report of a second attempt
        // does not change the result.
        const std::string text = log.Text();
        return JsonOf(text.substr(text.find(kMark) + kMark.size()));
    }

    LogCapture log;
};

TEST_P(Failing, LeavesThePreviewOnTheRelayUntilALaterOne)
{
    const Fault fault = GetParam().fault;
    // The refusal and the silence are set for every request until Heal, because the play may try a
    // second switch that has to fail in the same way.
    if (fault == Fault::Refused)
        camera.FailNext(kind.side, CORVA_ERROR_NO_RESOURCE, cameras::kAlways);
    else if (fault == Fault::Stalls)
        camera.SilenceNext(kind.side, After::Header, cameras::kAlways);
    else
        camera.SetLag(kind.side, kFarBehind);
    PlayAndRecord();

    if (fault == Fault::LosesItsLink)
    {
        // The link is taken away only after the side stream has been open for two seconds, so the
        // fault strikes a switch in progress and not one that is still opening.
        ASSERT_TRUE(RunUntil([&] { return camera.Links(kind.side) == 1; }));
        RunFor(2s);
        ASSERT_EQ(QV_StopPreConnection(keeper), 0);
    }
    const Json::Value report = AwaitLoggedReport();
    EXPECT_EQ(report["Err"], GetParam().error);
    EXPECT_EQ(report["SwitchInfo"]["ErrCode"], GetParam().status);
    // The play asks for a switch of its own when the link is up before it has finished starting. The link's
    // request then waits until that switch has ended, is tried after it, and meets the same fault.
    EXPECT_TRUE(RunUntil([] { return ThreadCount("switch") == 0; }));
    EXPECT_EQ(camera.Links(Route::Relay), 1);
    EXPECT_EQ(camera.Links(kind.side), 0);
    EXPECT_THAT(host.Received(QV_MSG_SWITCH_REPORT), IsEmpty());

    // Undoes both sorts of fault, whichever was set. The failed attempts sent the host no report,
    // so the next one is the first that AwaitMove counts.
    camera.Heal(kind.side);
    camera.SetLag(kind.side, 0);
    RenewPreConnection();
    AwaitMove();
    ExpectEveryFrameOnce();
}

// A refusal passes on the camera's own reason with status 0. The other faults share one error and
// are told apart by the status.
constexpr int kRefusal = QV_ERROR_CAS_NO_STREAM_RESOURCE;
constexpr int kFailed = QV_ERROR_SWITCH_FAILED;
INSTANTIATE_TEST_SUITE_P(
    Switch, Failing,
    testing::Values(Failure{"PreConnectedRefused", kPreConnected, Fault::Refused, kRefusal, 0},
                    Failure{"PreConnectedStalls", kPreConnected, Fault::Stalls, kFailed, 8},
                    Failure{"PreConnectedNeverLinesUp", kPreConnected, Fault::NeverLinesUp, kFailed, 5},
                    Failure{"PreConnectedLosesItsLink", kPreConnected, Fault::LosesItsLink, kFailed, 7},
                    Failure{"OldP2PRefused", kOldP2P, Fault::Refused, kRefusal, 0},
                    Failure{"OldP2PStalls", kOldP2P, Fault::Stalls, kFailed, 8},
                    Failure{"OldP2PNeverLinesUp", kOldP2P, Fault::NeverLinesUp, kFailed, 5}),
    kByName);

struct Switching : SwitchScene, testing::WithParamInterface<Kind>
{
    Switching() : SwitchScene(GetParam())
    {
        if (kind.side == Route::PreConnected)
            PreConnectBeforehand();
    }
};

TEST_P(Switching, CanBeStoppedOrFreedAtAnyMoment)
{
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE(round);
        Packets& stream = host.Stream();
        Play(QV_ROUTE_RELAY);

        // The first rounds fall into the side stream's open, the others around the cut-over after a second.
        if (round >= 10)
            RunFor(800ms + round * 15ms);
        std::this_thread::sleep_for(round % 10 * 150us); // not a wait for anything: it moves the stop

        const int session = host.Session();
        // Odd rounds stop, check the data and free later; even rounds free at once. In both, the
        // count is taken right after the end and must not change until the stopped message has
        // come.
        if (round % 2)
        {
            host.StopAndAwait();
            ExpectUnbrokenData();
        }
        else
            host.Free(session);
        EXPECT_EQ(OpenLinks(), 0);
        const size_t delivered = stream.All().size();

        if (round % 2)
            host.Free(session);
        host.Await(QV_MSG_PLAY_STOPPED, session);
        EXPECT_EQ(stream.All().size(), delivered);
        ASSERT_TRUE(Eventually([] { return ThreadCount("switch") == 0; }));
    }
}

TEST_P(Switching, CanBeStoppedOrFreedOnItsOwnThreads)
{
    for (const auto end : {&QV_Stop_V17, &QV_FreeSession})
    {
        const int session = host.NewSession();
        // Ends the session when a packet is delivered on a switch thread. If no packet came on
        // such a thread, the session would play on and the wait below would fail.
        host.Stream(session).OnPacket([session, end](const Packet&) {
            if (IsSwitchThread())
                end(session);
        });
        host.Play(camera, {.session = session, .route = QV_ROUTE_RELAY, .device = kind.device});
        host.AwaitJumping(5ms, QV_MSG_PLAY_STOPPED, session);
        EXPECT_EQ(OpenLinks(), 0);
    }
}

TEST_P(Switching, EndsWithTheRelayTimeLimit)
{
    // The lag keeps the switch from completing, so the relay's time limit strikes while both links
    // are open, and both have to be closed.
    camera.SetLag(kind.side, kFarBehind);
    Json::Value device = JsonOf(kind.device);
    device["VtduTimeLimit"] = 4;
    host.Play(camera,
              {.window = kOffScreenWindow, .route = QV_ROUTE_RELAY, .device = device.toStyledString()});
    ASSERT_TRUE(camera.AwaitLinks(kind.side, 1));
    ASSERT_TRUE(RunUntil([&] { return !host.Received(QV_MSG_RELAY_TIME_LIMIT).empty(); }));
    host.Await(QV_MSG_PLAY_STOPPED);
    EXPECT_EQ(OpenLinks(), 0);
}

TEST_P(Switching, TheSideStreamIsClosedBeforeAReconnectWhichMovesAgain)
{
    Play(QV_ROUTE_RELAY);
    AwaitMove();

    // Checked at the moment the camera is asked for the relay again: the old side link must be
    // gone by then, not merely soon after.
    camera.OnRequest(Route::Relay, [this] { EXPECT_EQ(camera.Links(kind.side), 0); });
    camera.Silence(kind.side);
    host.AwaitJumping(100ms, QV_MSG_PLAY_RECONNECTING);
    EXPECT_EQ(host.Await(QV_MSG_PLAY_STARTED).text, "8");
    AwaitMove();

    const auto cut = WPX_Clock::now();
    camera.Cut(kind.side);
    host.Await(QV_MSG_PLAY_RECONNECTING);
    EXPECT_LT(WPX_Clock::now() - cut, 15s) << "the loss was only noticed as a silence";
}

TEST_P(Switching, ConcernsTheCameraThatPlaysAndNeverAForcedRelay)
{
    // A second play without a stop: the session still remembers the first one's description.
    const cameras::TestCamera first;
    host.PlayAndAwait(first,
                      {.window = kOffScreenWindow, .route = QV_ROUTE_RELAY_ONLY, .device = kOldP2P.device});
    // Gives a switch two seconds to begin. The single attempt counted at the end is the relay's
    // own, although the description allows a switch.
    RunFor(2s);
    Play(QV_ROUTE_RELAY);
    AwaitMove();
    EXPECT_THAT(first.Attempts(), SizeIs(1));
}

INSTANTIATE_TEST_SUITE_P(Switch, Switching, testing::Values(kPreConnected, kOldP2P), kByName);

struct OverTheProxy : SwitchScene
{
    OverTheProxy()
        : SwitchScene(
              {"Proxy", R"({"OldP2PSwitch": 1, "useProxyVTDU": 1, "noEncryptViaProxy": 1})", Route::P2P, 7},
              {.routes = {Route::Proxy, Route::P2P}})
    {}
};

TEST_F(OverTheProxy, APreviewMovesAsWell)
{
    PlayAndRecord();
    EXPECT_EQ(AwaitMove()["Type"], kind.reportType);
    // AwaitMove looks at the relay, which this preview never used, so the proxy's single request
    // and its closed link are checked here.
    EXPECT_EQ(camera.Count(Route::Proxy), 1);
    EXPECT_EQ(camera.Links(Route::Proxy), 0);
    ExpectEveryFrameOnce();
}

// Here the playing session holds the pre-connection itself, so losing or replacing that link
// concerns the preview directly.
struct OwnPreConnection : SwitchScene
{
    OwnPreConnection() : SwitchScene(kPreConnected) {}
};

TEST_F(OwnPreConnection, ThatIsLostDuringASwitchIsPunchedAgainAndThePreviewFollows)
{
    camera.SetLag(kind.side, kFarBehind);
    Play();
    ASSERT_EQ(QV_StartSave(host.Session(), path.c_str(), QV_PACK_MP4), 0);
    const auto result = host.PreConnect(camera, host.Session());
    ASSERT_TRUE(RunUntil([&] { return camera.Links(kind.side) == 1; }));
    RunFor(2s);

    // The lag goes before the cut, so the first switch is lost with its link while the one after
    // the new punch can line up. The two pre-connect calls are the first and that repeat.
    camera.SetLag(kind.side, 0);
    camera.Cut(Route::PreConnected);
    AwaitMove();
    EXPECT_EQ(camera.Count(Call::PreConnect), 2);
    ExpectEveryFrameOnce();
}

TEST_F(OwnPreConnection, WhoseSideStreamFindsNoLinkIsWatchedAgain)
{
    const LogCapture log;
    // Refuses a single request, so the switch that follows the renewed link succeeds.
    camera.FailNext(kind.side, CORVA_ERROR_NO_PRECONNECTION);
    Play();
    const auto result = host.PreConnect(camera, host.Session());
    ASSERT_TRUE(RunUntil([&] { return log.Contains("P2P Switch Stream Statistics Report:"); }));
    EXPECT_TRUE(Eventually([&] {
        return log.Contains("P2P pre-connection disconnected, starting P2P pre-connection reconnection "
                            "detection timer");
    }));
    EXPECT_EQ(camera.Links(Route::Relay), 1);
    EXPECT_THAT(host.Received(QV_MSG_SWITCH_REPORT), IsEmpty());

    // The watch punches again once the link is found gone, and the preview follows.
    camera.Cut(Route::PreConnected);
    AwaitMove();
    EXPECT_EQ(camera.Count(Call::PreConnect), 2);
}

TEST_F(OwnPreConnection, ThatIsReplacedUnderThePreviewMakesItReconnectAtOnce)
{
    Play();
    auto first = host.PreConnect(camera, host.Session());
    AwaitMove();
    // A link that stands before the play has finished starting moves it at once, while the start of the link
    // still blocks for its series; another start of the session meanwhile would find that series and fail.
    ASSERT_TRUE(RunUntil([&] { return IsReady(first); }));
    EXPECT_EQ(first.get(), 0);

    const cameras::TestCamera other;
    const auto replaced = WPX_Clock::now();
    // A pre-connection to another camera takes the place of the one that carries the preview. The
    // reconnect must follow from that itself, well before a silence would be noticed.
    const auto second = host.PreConnect(other, host.Session());
    host.Await(QV_MSG_PLAY_RECONNECTING);
    EXPECT_LT(WPX_Clock::now() - replaced, 15s);
    EXPECT_TRUE(JumpUntil(100ms, [&] { return IsReady(second); }));
}
} // namespace
