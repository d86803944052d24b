#include "core/CostTimer.h"

#include "core/Json.h"

void CCostTimer::BeginStep(std::string_view name)
{
    WPX_Guard guard(&m_lock);
    std::erase_if(m_steps, [&](const CostStep& step) { return step.name == name; });
    m_steps.push_back({std::string(name), WPX_GetTimeTick()});
}

void CCostTimer::EndStep(std::string_view name)
{
    WPX_Guard guard(&m_lock);
    for (CostStep& step : m_steps)
    {
        if (step.name == name)
            step.cost = WPX_GetTimeTick() - step.beginTick;
    }
}

void CCostTimer::Clear()
{
    WPX_Guard guard(&m_lock);
    m_steps.clear();
}

std::string CCostTimer::ToJson() const
{
    Json::Value costs(Json::objectValue);
    WPX_Guard guard(&m_lock);
    for (const CostStep& step : m_steps)
        costs[step.name] = step.cost;
    return WriteJson(costs);
}
