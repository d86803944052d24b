#pragma once

#include "cameras/StreamLink.h"

namespace cameras {
// How a camera's coming links are to behave. Only tests change it. For any thread.
class Arrangements
{
public:
    struct Plan
    {
        bool silent = false;
        StreamFaults faults;
    };

    void Queue(Route route, const Plan& plan, int times)
    {
        WPX_Guard guard(&m_lock);
        if (times != 0)
            m_plans[route].emplace_back(plan, times);
    }

    // A plan queued with a negative count never runs out.
    Plan TakePlan(Route route)
    {
        WPX_Guard guard(&m_lock);
        auto& plans = m_plans[route];
        if (plans.empty())
            return {};
        auto& [plan, times] = plans.front();
        const Plan taken = plan;
        if (times > 0 && --times == 0)
            plans.pop_front();
        return taken;
    }

    void Forget(Route route)
    {
        WPX_Guard guard(&m_lock);
        m_plans.erase(route);
    }

    void SetLag(Route route, int frames)
    {
        WPX_Guard guard(&m_lock);
        m_lags[route] = frames;
    }

    int Lag(Route route)
    {
        WPX_Guard guard(&m_lock);
        return m_lags[route];
    }

    void SetProxyCosts(const ProxyCosts& costs)
    {
        WPX_Guard guard(&m_lock);
        m_proxyCosts = costs;
    }

    ProxyCosts ReportedProxyCosts()
    {
        WPX_Guard guard(&m_lock);
        return m_proxyCosts;
    }

    void IgnoreNextSeek() { m_ignoreSeek = true; }
    bool TakeIgnoredSeek() { return m_ignoreSeek.exchange(false); }

private:
    static constexpr int kRelayLag = 3;

    std::atomic<bool> m_ignoreSeek = false;
    WPX_Mutex m_lock;
    std::map<Route, std::deque<std::pair<Plan, int>>> m_plans GUARDED_BY(m_lock);
    std::map<Route, int> m_lags GUARDED_BY(m_lock) = {{Route::Relay, kRelayLag}, {Route::Proxy, kRelayLag}};
    ProxyCosts m_proxyCosts GUARDED_BY(m_lock);
};
} // namespace cameras
