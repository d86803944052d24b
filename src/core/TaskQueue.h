#pragma once

#include "core/TaskType.h"

#include <wpx.h>

#include <deque>
#include <memory>
#include <optional>

// One queued task. It owns its payload, whose type the task code implies.
struct OperTask
{
    std::unique_ptr<void, void (*)(void*)> m_pObject{nullptr, nullptr};
    TaskType m_bTaskType{};

    template <class T>
    T& Payload() const
    {
        return *static_cast<T*>(m_pObject.get());
    }
};

// A first-in first-out queue of tasks. Any thread may add and clear; one thread takes.
class CTaskQueue
{
public:
    template <class T>
    void AddTask(std::unique_ptr<T> payload, TaskType type)
    {
        Add({{payload.release(), [](void* object) { delete static_cast<T*>(object); }}, type});
    }

    void AddTask(TaskType type) { Add({.m_bTaskType = type}); }

    // Drops every pending task with its payload.
    void ClearTask();
    bool IsEmpty() const;

    // Sleeps until there is a task. None once the queue is interrupted, even if tasks are pending.
    std::optional<OperTask> Take();
    // Sleeps for the duration, or until the queue is interrupted.
    void Pause(std::chrono::milliseconds duration);
    void SetInterrupted(bool interrupted);

private:
    void Add(OperTask task);

    mutable WPX_Mutex m_lock;
    WPX_Condition m_changed;
    std::deque<OperTask> m_tasks GUARDED_BY(m_lock);
    bool m_interrupted GUARDED_BY(m_lock) = false;
};
