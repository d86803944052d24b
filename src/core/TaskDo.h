#pragma once

#include "core/TaskQueue.h"

#include <wpx.h>

// The base of every object that does slow work on a thread of its own. The thread runs the queued tasks one
// at a time and in order, with no lock held, and rests 10 ms after each.
//
// Only the owner starts and stops the thread, and never from a task. A derived destructor calls Task_Stop
// first, since a running task uses the derived members.
class CTask_Do
{
public:
    CTask_Do() = default;
    virtual ~CTask_Do();

    // Stops a running thread and starts a new one. False when no thread can be had.
    bool Task_Start();
    // For a constructor, which has no other way to fail.
    void Task_StartOrThrow();
    // Waits for the running task. Pending tasks stay queued.
    void Task_Stop();

    CTaskQueue& TaskQueue() { return m_taskQueue; }
    bool IsTaskThread() const { return m_taskThread.IsCurrent(); }

protected:
    // The payload is destroyed on return, unless the body takes it. An exception ends only this task.
    virtual void Task_Do(OperTask& task) = 0;

private:
    void CommitTask();

    CTaskQueue m_taskQueue;
    WPX_Thread m_taskThread;
};
