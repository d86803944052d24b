#pragma once

#include <cstdint>
#include <span>

// One stage of setting up a P2P link, as the cloud access client reports it.
struct StageTime
{
    uint32_t step = 0;
    uint32_t result = 0;
    uint32_t milliseconds = 0;
    uint32_t error = 0; // with QV_ERROR_BASE_CAS added; 0 for none
};

// A report names the first of these steps "t1" and "r1", the second "t2" and "r2", and so on.
constexpr uint32_t kReportedSteps[] = {0, 1, 3, 8};

// The last record of the step, or null.
template <typename Stage>
Stage* FindStage(std::span<Stage> stages, uint32_t step)
{
    Stage* found = nullptr;
    for (Stage& stage : stages)
    {
        if (stage.step == step)
            found = &stage;
    }
    return found;
}
