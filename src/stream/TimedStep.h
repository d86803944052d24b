#pragma once

#include "core/CostTimer.h"

// The steps of an open, as its report names them.
constexpr char kStepPrepare[] = "o_p";
constexpr char kStepGetStream[] = "o_gs";
constexpr char kStepWaitHeader[] = "o_w";

// Runs the body as a step of the timer, which may be null, and returns its result.
template <typename Body>
int TimedStep(CCostTimer* timer, const char* name, Body body)
{
    if (timer)
        timer->BeginStep(name);
    const int result = body();
    if (timer)
        timer->EndStep(name);
    return result;
}
