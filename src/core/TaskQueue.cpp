#include "core/TaskQueue.h"

void CTaskQueue::Add(OperTask task)
{
    WPX_Guard guard(&m_lock);
    m_tasks.push_back(std::move(task));
    m_changed.NotifyAll();
}

void CTaskQueue::ClearTask()
{
    WPX_Guard guard(&m_lock);
    m_tasks.clear();
}

bool CTaskQueue::IsEmpty() const
{
    WPX_Guard guard(&m_lock);
    return m_tasks.empty();
}

std::optional<OperTask> CTaskQueue::Take()
{
    WPX_Guard guard(&m_lock);
    while (!m_interrupted && m_tasks.empty())
        m_changed.Wait(m_lock);
    if (m_interrupted)
        return std::nullopt;
    OperTask task = std::move(m_tasks.front());
    m_tasks.pop_front();
    return task;
}

void CTaskQueue::Pause(std::chrono::milliseconds duration)
{
    WPX_Guard guard(&m_lock);
    m_changed.WaitFor(m_lock, duration, [&]() REQUIRES(m_lock) { return m_interrupted; });
}

void CTaskQueue::SetInterrupted(bool interrupted)
{
    WPX_Guard guard(&m_lock);
    m_interrupted = interrupted;
    m_changed.NotifyAll();
}
