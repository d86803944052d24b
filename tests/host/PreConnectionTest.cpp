#include "host/Host.h"
#include "support/Waiting.h"

#include <corva.h>
#include <json/writer.h>

using testing::IsEmpty;
using testing::SizeIs;

namespace {
constexpr const char* kRetrying = R"({"RetryNewP2P": 1})";
constexpr const char* kNotRetrying = R"({"RetryNewP2P": 0})";

struct PreConnection : HostTest
{
    ~PreConnection() override { host.Finish(); }

    int Connect(const char* device = kNotRetrying, std::optional<int> session = {})
    {
        auto result = host.PreConnect(camera, session.value_or(host.Session()), device);
        EXPECT_TRUE(JumpUntil(100ms, [&] { return IsReady(result); }));
        return result.get();
    }

    Json::Value AwaitReport() { return host.Await(QV_MSG_PRECONNECTION_REPORT).AsJson(); }

    static bool Rests()
    {
        return JumpUntil(100ms, [] { return ThreadCount("pre-connection") == 0; });
    }

    std::atomic<WPX_Clock::time_point> lastAttempt;
    WPX_Event answer;
};

TEST_F(PreConnection, IsReportedCarriesAPlayAndNeedsNoThread)
{
    camera.FailNext(Call::PreConnect, CORVA_ERROR_PUNCH_FAILED, 2);
    ASSERT_EQ(Connect(kRetrying), 0);
    const Json::Value report = AwaitReport();
    EXPECT_EQ(report["devSerial"], camera.Serial());
    EXPECT_EQ(report["retryCount"], 3);
    EXPECT_EQ(report["r"], 0);
    EXPECT_EQ(report["dnt"], 3);
    EXPECT_EQ(report["casIP"], "192.0.2.20");
    EXPECT_EQ(report["stunPort"], 6002);
    EXPECT_NE(report["tid"], "");
    EXPECT_TRUE(Rests());

    EXPECT_EQ(Connect(), 0);
    EXPECT_EQ(camera.Count(Call::PreConnect), 3);
    EXPECT_EQ(host.PlayAndAwait(camera, {.session = host.NewSession()}).text, "10");

    EXPECT_EQ(QV_StopPreConnection(host.Session()), 0);
    EXPECT_FALSE(camera.IsPreConnected());
    host.Finish();
    EXPECT_THAT(host.Received(QV_MSG_PRECONNECTION_REPORT), SizeIs(1));
}

TEST_F(PreConnection, ASeriesHasFiveAttemptsUnlessTheErrorIsFinal)
{
    for (const auto& [error, attempts] : {std::pair{203, 5}, {4, 1}, {121, 1}, {297, 1}})
    {
        SCOPED_TRACE(error);
        const int before = camera.Count(Call::PreConnect);
        const auto begin = WPX_Clock::now();
        camera.FailNext(Call::PreConnect, error, attempts);

        EXPECT_EQ(Connect(), QV_ERROR_BASE_CAS + error);
        EXPECT_EQ(camera.Count(Call::PreConnect) - before, attempts);
        EXPECT_GE(WPX_Clock::now() - begin, (attempts - 1) * 2s + 3s);
        const Message message = host.Await(QV_MSG_PRECONNECTION_REPORT);
        EXPECT_EQ(message.error, 0);
        const Json::Value report = message.AsJson();
        EXPECT_EQ(report["retryCount"], attempts);
        EXPECT_EQ(report["r"], QV_ERROR_BASE_CAS + error);
        EXPECT_FALSE(report.isMember("Err"));
        EXPECT_TRUE(Rests());
    }
}

TEST_F(PreConnection, TheBackOffDoublesUntilItSaturates)
{
    camera.FailNext(Call::PreConnect, CORVA_ERROR_OFFLINE, cameras::kAlways);
    camera.OnRequest(Call::PreConnect, [this] { lastAttempt = WPX_Clock::now(); });
    EXPECT_NE(Connect(kRetrying), 0);
    AwaitReport();

    constexpr int kSteps = 10;
    std::chrono::milliseconds pause = 5min;
    for (int series = 2; series <= 36; ++series)
    {
        SCOPED_TRACE(series);
        const WPX_Clock::time_point previous = lastAttempt;
        int steps = 0;
        ASSERT_TRUE(Eventually([&] {
            if (camera.Count(Call::PreConnect) == series)
                return true;
            if (steps++ < kSteps)
                wpx::JumpClock(pause / kSteps + 1ms);
            return false;
        }));
        AwaitReport();
        ASSERT_GE(lastAttempt.load() - previous, pause);
        pause = std::min(2 * pause, std::chrono::milliseconds(UINT32_MAX));
    }
}

TEST_F(PreConnection, ALostLinkIsPunchedAgainAtOnce)
{
    ASSERT_EQ(Connect(), 0);
    AwaitReport();

    camera.Cut(Route::PreConnected);

    EXPECT_EQ(AwaitReport()["r"], 0);
    EXPECT_TRUE(camera.IsPreConnected());
    EXPECT_EQ(cameras::TestServers::Setting("reverseDirectCleared"), camera.Serial());
    EXPECT_TRUE(Rests());
    EXPECT_EQ(camera.Count(Call::PreConnect), 2);
}

TEST_F(PreConnection, ASecondKeeperTakesOverWhenTheFirstGoes)
{
    const int second = host.NewSession();
    ASSERT_EQ(Connect(), 0);
    ASSERT_EQ(Connect(kRetrying, second), 0);
    host.Free(host.Session());
    host.AwaitJumping(100ms, QV_MSG_PRECONNECTION_REPORT, second);
    EXPECT_TRUE(camera.IsPreConnected());
}

// What keeps a series from starting is the device's state, not another session's series: only a link that
// stands, or an attempt that is under way, does.
TEST_F(PreConnection, AnotherSessionRunsASeriesOfItsOwnUnlessTheDeviceIsLinkedOrBeingPunched)
{
    const int first = host.Session();
    const int second = host.NewSession();
    const auto reportsOf = [&](int session) {
        return host.Received(QV_MSG_PRECONNECTION_REPORT, session).size();
    };

    // With one attempt and its report, the first series is in its last 3 seconds, on a clock that stands.
    camera.FailNext(Call::PreConnect, CORVA_ERROR_OFFLINE);
    camera.FailNext(Call::PreConnect, CORVA_ERROR_PUNCH_FAILED, cameras::kAlways);
    auto earlier = host.PreConnect(camera, first, kNotRetrying);
    host.Await(QV_MSG_PRECONNECTION_REPORT, first);
    EXPECT_EQ(Connect(kNotRetrying, second), QV_ERROR_BASE_CAS + int{CORVA_ERROR_PUNCH_FAILED});
    EXPECT_EQ(AwaitReport()["retryCount"], 5);
    EXPECT_EQ(earlier.get(), QV_ERROR_BASE_CAS + int{CORVA_ERROR_OFFLINE});
    EXPECT_EQ(camera.Count(Call::PreConnect), 6);

    // While an attempt of the first is under way, a start answers at once, with no code.
    camera.OnRequest(Call::PreConnect, [this] { answer.Wait(); });
    earlier = host.PreConnect(camera, first, kNotRetrying);
    ASSERT_TRUE(camera.Await(Call::PreConnect, 7));
    auto result = host.PreConnect(camera, second, kNotRetrying);
    ASSERT_TRUE(Eventually([&] { return IsReady(result); }));
    EXPECT_EQ(result.get(), -1);
    answer.Set();
    EXPECT_TRUE(JumpUntil(100ms, [&] { return IsReady(earlier); }));
    EXPECT_EQ(earlier.get(), QV_ERROR_BASE_CAS + int{CORVA_ERROR_PUNCH_FAILED});
    EXPECT_EQ(camera.Count(Call::PreConnect), 11);
    EXPECT_EQ(reportsOf(second), 1u);

    // And once the link stands, whichever session punched it.
    camera.Heal(Call::PreConnect);
    ASSERT_EQ(Connect(kNotRetrying, first), 0);
    EXPECT_EQ(Connect(kNotRetrying, second), 0);
    EXPECT_EQ(camera.Count(Call::PreConnect), 12);
    host.Finish();
    EXPECT_EQ(reportsOf(first), 3u);
    EXPECT_EQ(reportsOf(second), 1u);
}

TEST_F(PreConnection, AStopDoesNotWaitForAnAttemptAndLeavesNoLink)
{
    camera.OnRequest(Call::PreConnect, [this] {
        lastAttempt = WPX_Clock::now();
        answer.Wait();
    });
    auto result = host.PreConnect(camera, host.Session(), kRetrying);
    EXPECT_TRUE(Eventually([&] { return lastAttempt.load() != WPX_Clock::time_point(); }));
    EXPECT_EQ(Connect(kRetrying), -1); // it answers from the present state

    EXPECT_EQ(QV_StopPreConnection(host.Session()), 0);
    answer.Set();
    EXPECT_EQ(result.get(), QV_ERROR_STOPPED);
    EXPECT_FALSE(camera.IsPreConnected());
    EXPECT_TRUE(Rests());
    host.Finish();
    EXPECT_THAT(host.Received(QV_MSG_PRECONNECTION_REPORT), IsEmpty());
}

TEST_F(PreConnection, CanBeStoppedOrFreedAtAnyMomentOfASeries)
{
    for (int round = 0; round < 60; ++round)
    {
        SCOPED_TRACE(round);
        const int session = host.Session();
        auto result = host.PreConnect(camera, session, kRetrying);
        ASSERT_TRUE(JumpUntil(1s, [&] { return IsReady(result); }));
        ASSERT_EQ(result.get(), 0);

        camera.FailNext(Call::PreConnect, CORVA_ERROR_PUNCH_FAILED, round % 3 == 2 ? 2 : 1);
        if (round % 3 == 0)
            camera.Heal(Call::PreConnect);
        camera.Cut(Route::PreConnected);

        // Not waits for anything: they move the stop through the attempts and the pauses.
        for (int step = 0; step < round % 5; ++step)
        {
            std::this_thread::sleep_for(round * 10us);
            wpx::JumpClock(1s);
        }
        if (round % 2)
            EXPECT_EQ(QV_StopPreConnection(session), 0);
        else
            host.Free(session);
        ASSERT_TRUE(Eventually([] { return ThreadCount("pre-connection") == 0; }));
        EXPECT_FALSE(camera.IsPreConnected());
        camera.Heal(Call::PreConnect);
    }
}
} // namespace
