#include "core/TaskDo.h"

#include "core/Guarded.h"
#include "core/Log.h"

#include <stdexcept>

namespace {
constexpr size_t kTaskStackSize = 0x40000;
constexpr auto kRestAfterTask = 10ms;
} // namespace

CTask_Do::~CTask_Do()
{
    Task_Stop();
}

bool CTask_Do::Task_Start()
{
    Task_Stop();
    m_taskQueue.SetInterrupted(false);
    const auto body = [this] { CommitTask(); };
    if (!m_taskThread.Start("CommitTask", body, kTaskStackSize))
    {
        LOG_ERROR("Create CommitTask thread failed!");
        return false;
    }
    LOG_INFO("Create CommitTask thread success!");
    return true;
}

void CTask_Do::Task_StartOrThrow()
{
    if (!Task_Start())
        throw std::runtime_error("No task thread");
}

void CTask_Do::Task_Stop()
{
    m_taskQueue.SetInterrupted(true);
    m_taskThread.Join();
}

void CTask_Do::CommitTask()
{
    const unsigned id = LogId(this);
    LOG_INFO("begin run task, %x", id);
    while (std::optional<OperTask> task = m_taskQueue.Take())
    {
        LOG_INFO("Do Task,  %x", id);
        Guarded([&] { Task_Do(*task); });
        task.reset();
        LOG_INFO("Do Task end,  %x", id);
        m_taskQueue.Pause(kRestAfterTask);
    }
    LOG_INFO("%s, %x",
             m_taskQueue.IsEmpty() ? "Thread stopped, task completed"
                                   : "Thread stopped, but task is not completed",
             id);
    LOG_INFO("%s, %x", "Stop task monitoring thread", id);
}
