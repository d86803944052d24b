#include "support/Waiting.h"

#include <gmock/gmock.h>
#include <wpx.h>

#include <numeric>

TEST(Runtime, AJumpOfTheClockEndsEveryKindOfTimedWait)
{
    std::atomic<int> ended = 0;
    WPX_Event never;
    WPX_Timer timer;
    WPX_Thread sleeper, waiter;
    const int64_t began = WPX_TimeNowSeconds();
    timer.Start(1h, [&] {
        timer.Stop();
        ++ended;
    });
    sleeper.Start("sleeper", [&] {
        WPX_Sleep(1h);
        ++ended;
    });
    waiter.Start("waiter", [&] { ended += !never.Wait(1h); });

    wpx::JumpClock(50min);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(JumpUntil(10min, [&] { return ended == 3; }));
    EXPECT_GE(WPX_TimeNowSeconds() - began, 3600);
    EXPECT_FALSE(timer.IsRunning());
}

TEST(Runtime, AnEventClearsItselfOnlyWhenItIsOfThatKind)
{
    for (const auto kind : {WPX_Event::AutoReset, WPX_Event::ManualReset})
    {
        WPX_Event event(kind);
        EXPECT_FALSE(event.IsSet());
        event.Set();
        EXPECT_TRUE(event.Wait(kPatience));
        EXPECT_EQ(event.IsSet(), kind == WPX_Event::ManualReset);
    }
}

TEST(Runtime, AThreadNeverJoinsItselfAndKeepsItsExceptions)
{
    WPX_Thread thread;
    bool joinedItself = true;
    thread.Start("thrower", [&] {
        joinedItself = thread.Join();
        throw std::runtime_error("failed");
    });
    EXPECT_TRUE(thread.Join());
    EXPECT_FALSE(joinedItself);
}

TEST(Runtime, ATimerRepeatsAndItsStopWaitsForTheCall)
{
    WPX_Timer timer;
    std::atomic<int> calls = 0;
    bool returned = false;
    timer.Start(5s, [&] {
        if (++calls == 2)
            returned = Eventually([&] { return !timer.IsRunning(); });
    });
    ASSERT_TRUE(JumpUntil(1s, [&] { return calls == 2; }));
    timer.Stop();
    EXPECT_TRUE(returned);
}

class Pool : public testing::Test
{
protected:
    using Job = std::function<void()>;

    void Post(Job job) { WPX_ThreadPoolFlex_Work(pool, new Job(std::move(job))); }

    WPX_POOL_T* pool = WPX_ThreadPoolFlex_Create(
        1, 10, [](void* job) { (*std::unique_ptr<Job>(static_cast<Job*>(job)))(); });
};

TEST_F(Pool, KeepsTheOrderAcrossClockJumpsAndDrainsBeforeItGoes)
{
    std::vector<int> seen, posted(1000);
    std::iota(posted.begin(), posted.end(), 0);
    for (const int number : posted)
    {
        Post([&, number] {
            wpx::JumpClock(1min);
            seen.push_back(number);
        });
    }
    WPX_ThreadPoolFlex_Destroy(pool);
    EXPECT_EQ(seen, posted);
}

TEST_F(Pool, GoesOnWhileACallBlocks)
{
    WPX_Event laterItemRan;
    Post([&] { EXPECT_TRUE(laterItemRan.Wait(kPatience)); });
    Post([&] { laterItemRan.Set(); });
    WPX_ThreadPoolFlex_Destroy(pool);
}
