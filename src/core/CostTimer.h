#pragma once

#include <wpx.h>

#include <string>
#include <string_view>
#include <vector>

// Times the named steps of one play or stream open, for its statistics report. Any thread may use it.
class CCostTimer
{
public:
    // Replaces a step of the same name.
    void BeginStep(std::string_view name);
    // Does nothing for a step that was never begun.
    void EndStep(std::string_view name);
    void Clear();

    // An object from step name to milliseconds; a step that has not ended counts 0.
    std::string ToJson() const;

private:
    struct CostStep
    {
        std::string name;
        uint32_t beginTick = 0;
        uint32_t cost = 0;
    };

    mutable WPX_Mutex m_lock;
    std::vector<CostStep> m_steps GUARDED_BY(m_lock);
};
