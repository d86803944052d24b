// The flexible thread pool.
//
// It times its procedure by the real clock: a jump of the runtime's clock must not make a quick call look
// blocked, or the next item would overtake it.
#include "wpx/Procedure.h"

#include <wpx.h>

#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>

struct WPX_POOL_T
{
public:
    WPX_POOL_T(uint32_t maxThreads, WPX_Procedure procedure)
        : m_maxThreads(maxThreads), m_procedure(procedure)
    {}

    ~WPX_POOL_T()
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return m_items.empty() && m_busy == 0; });
        m_closed = true;
        m_changed.notify_all();
        lock.unlock();
        m_threads.clear();
    }

    bool Start(uint32_t threads)
    {
        const std::lock_guard guard(m_lock);
        while (m_threads.size() < threads && AddThread())
            continue;
        return !m_threads.empty();
    }

    void Post(void* item)
    {
        const std::lock_guard guard(m_lock);
        m_items.push_back(item);
        m_changed.notify_all();
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kBlockedAfter = 400ms;

    bool AddThread()
    {
        if (m_threads.size() >= m_maxThreads)
            return false;
        if (m_threads.emplace_back().Start("Pool", [this] { Work(); }))
            return true;
        m_threads.pop_back();
        return false;
    }

    void Work()
    {
        std::unique_lock lock(m_lock);
        while (!m_closed)
        {
            if (m_items.empty())
                m_changed.wait(lock);
            else if (Clock::now() < m_nextStart)
                m_changed.wait_until(lock, Clock::time_point(m_nextStart));
            else
                RunNext(lock);
        }
    }

    void RunNext(std::unique_lock<std::mutex>& lock)
    {
        void* const item = m_items.front();
        m_items.pop_front();
        const uint64_t turn = ++m_lastTurn;
        m_nextStart = Clock::now() + kBlockedAfter;
        if (++m_busy == m_threads.size())
            AddThread(); // somebody has to notice if this call blocks

        lock.unlock();
        wpx::RunProcedure(m_procedure, item);
        lock.lock();

        --m_busy;
        if (turn == m_lastTurn)
            m_nextStart = {};
        m_changed.notify_all();
    }

    const uint32_t m_maxThreads;
    const WPX_Procedure m_procedure;

    std::mutex m_lock; // guards all that follows
    std::condition_variable m_changed;
    std::deque<void*> m_items;
    Clock::time_point m_nextStart; // the next item waits until then, unless the latest call returns first
    uint64_t m_lastTurn = 0;
    size_t m_busy = 0;
    bool m_closed = false;
    std::list<WPX_Thread> m_threads;
};

WPX_POOL_T* WPX_ThreadPoolFlex_Create(uint32_t minThreads, uint32_t maxThreads, WPX_Procedure procedure)
{
    auto pool = std::make_unique<WPX_POOL_T>(maxThreads, procedure);
    return pool->Start(minThreads) ? pool.release() : nullptr;
}

int WPX_ThreadPoolFlex_Work(WPX_POOL_T* pool, void* item)
{
    pool->Post(item);
    return 0;
}

int WPX_ThreadPoolFlex_Destroy(WPX_POOL_T* pool)
{
    delete pool;
    return 0;
}
