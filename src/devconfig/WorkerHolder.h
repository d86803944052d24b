#pragma once

#include "core/LastError.h"

#include <wpx.h>

#include <memory>

// Holds the process's one worker of a kind, which is made on first use, and the format records, which outlive
// it: the next worker goes on polling them. Any thread may use it.
template <class Worker>
class CWorkerHolder
{
public:
    static CWorkerHolder& GetInstance() { return WPX_Immortal<CWorkerHolder>(); }

    // The result of an operation that does not wait; -1 with QV_ERROR_NO_RESOURCE when there is no worker.
    template <class Operation, class... Arguments>
    int Call(Operation operation, Arguments... arguments)
    {
        WPX_Guard guard(&m_lock);
        if (!m_worker)
        {
            auto worker = std::make_unique<Worker>(m_records);
            if (!worker->Task_Start())
                return Fail(QV_ERROR_NO_RESOURCE);
            m_worker = std::move(worker);
        }
        return (*m_worker.*operation)(arguments...);
    }

    // Drops the commands that have not begun, and waits for the one that has.
    void DestroyWorker()
    {
        WPX_Guard guard(&m_lock);
        const std::unique_ptr<Worker> worker = std::move(m_worker);
        guard.Release(); // nobody else waits for that device
    }

private:
    typename Worker::Records m_records;
    WPX_Mutex m_lock;
    std::unique_ptr<Worker> m_worker GUARDED_BY(m_lock);
};
