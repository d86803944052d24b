/*
 * Checks the queue and thread that run tasks, the sequence counter and the engine that keeps
 * sessions in numbered slots. CWorker carries a function as the payload of a task, so a test can
 * run its own code on the task thread and signal back through events. CSlotSession can fail in its
 * constructor and report its destruction, which makes the life of a slot visible.
 */
#include "core/TaskDo.h"

#include "core/BaseEngine.h"
#include "core/SequenceCounter.h"
#include "support/LogCapture.h"
#include "support/Waiting.h"

#include <gmock/gmock.h>

#include <future>

namespace {
class CWorker : public CTask_Do
{
public:
    using Job = std::function<void()>;

    CWorker() { Task_Start(); }
    // The thread calls Task_Do of this class, so it has to be stopped before the base class
    // destructor runs.
    ~CWorker() override { Task_Stop(); }

    void Post(Job job) { TaskQueue().AddTask(std::make_unique<Job>(std::move(job)), TaskType::StartPlay); }

private:
    // The payload has to be read as the type that Post stored, a Job.
    void Task_Do(OperTask& task) override { task.Payload<Job>()(); }
};

struct CSlotSession
{
    explicit CSlotSession(int slot) : index(slot)
    {
        // Resets the flag as it reads it, so that a single construction fails.
        if (std::exchange(failNext, false))
            throw std::bad_alloc();
    }
    ~CSlotSession()
    {
        if (onDestroy)
            onDestroy();
    }

    static inline bool failNext = false;
    int index;
    std::function<void()> onDestroy;
};
} // namespace

TEST(TaskThread, RunsTasksInOrderWithARestBetweenAndSurvivesAnException)
{
    CWorker worker;
    WPX_Event done;
    WPX_Clock::time_point firstEnded, secondBegan;
    worker.Post([&] {
        firstEnded = WPX_Clock::now();
        throw std::runtime_error("failed");
    });
    worker.Post([&] {
        secondBegan = WPX_Clock::now();
        // Posting from inside a task must not block, and it shows that the thread outlived the
        // exception of the first one.
        worker.Post([&] { done.Set(); });
    });
    ASSERT_TRUE(done.Wait(kPatience));
    EXPECT_GE(secondBegan - firstEnded, 10ms);
}

TEST(TaskThread, AStopFinishesTheRunningTaskAndKeepsTheRestForTheNextStart)
{
    const LogCapture log;
    CWorker worker;
    WPX_Event running, secondRan;
    bool finished = false;
    worker.Post([&] {
        running.Set();
        worker.TaskQueue().Pause(kPatience); // until the stop
        finished = true;
    });
    worker.Post([&] { secondRan.Set(); });
    // Makes sure that the first task has been taken from the queue, since a stop before that would
    // leave both of them waiting.
    running.Wait();
    worker.Task_Stop();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(secondRan.IsSet());
    EXPECT_TRUE(log.Contains("Thread stopped, but task is not completed"));

    ASSERT_TRUE(worker.Task_Start());
    ASSERT_TRUE(worker.Task_Start());
    EXPECT_TRUE(secondRan.Wait(kPatience));
}

TEST(TaskThread, ClearingTheQueueReleasesWhatThePayloadsOwn)
{
    CTaskQueue queue;
    const auto owned = std::make_shared<int>();
    queue.AddTask(std::make_unique<std::shared_ptr<int>>(owned), TaskType::StartPlay);
    queue.AddTask(TaskType::StopPlay);
    queue.ClearTask();
    EXPECT_EQ(owned.use_count(), 1);
}

TEST(SequenceCounter, CountsFromOneAndWrapsToZero)
{
    EXPECT_EQ(CSequenceCounter().Next(), 1);
    CSequenceCounter counter(INT32_MAX - 1);
    for (const int expected : {INT32_MAX, 0, 1})
        EXPECT_EQ(counter.Next(), expected);
}

TEST(SlotEngine, HandsOutTheLowestFreeSlot)
{
    CBaseEngine<CSlotSession, 3> engine;
    const auto create = [&] {
        int index = -1;
        return engine.CreateSession(&index) == 0 ? engine.GetSession(index)->index : -1;
    };
    CSlotSession::failNext = true;
    // The constructor that throws gives -1 and leaves slot 0 free for the next call; after 0, 1
    // and 2 the engine is full.
    for (const int expected : {-1, 0, 1, 2, -1})
        EXPECT_EQ(create(), expected);

    EXPECT_EQ(engine.DestroySession(1), 0);
    for (const int index : {-1, 1, 3})
    {
        EXPECT_EQ(engine.DestroySession(index), -1);
        EXPECT_EQ(engine.CheckSession(index), -1);
        EXPECT_EQ(engine.GetSession(index), nullptr);
    }
    EXPECT_EQ(create(), 1);
}

TEST(SlotEngine, ASessionOutlivesItsUsersAndKeepsItsSlotUntilItIsGone)
{
    CBaseEngine<CSlotSession, 1> engine;
    int index = -1;
    ASSERT_EQ(engine.CreateSession(&index), 0);
    std::atomic<bool> destroyed = false;
    auto user = engine.GetSession(index);
    // Runs inside the destructor, when the one slot is still taken, so a create has to fail and
    // must return instead of waiting for the destruction.
    user->onDestroy = [&] {
        // As a callback would, that the destructor waits for.
        EXPECT_EQ(std::async([&] { return engine.CreateSession(&index); }).get(), -1);
        destroyed = true;
    };

    // On a thread of its own, because DestroySession returns only when the last user has let go.
    // The index is refused before that.
    auto destroying = std::async(std::launch::async, [&] { return engine.DestroySession(0); });
    ASSERT_TRUE(Eventually([&] { return engine.CheckSession(0) != 0; }));
    EXPECT_FALSE(destroyed);
    user.reset();
    EXPECT_EQ(destroying.get(), 0);
    EXPECT_TRUE(destroyed);
}
