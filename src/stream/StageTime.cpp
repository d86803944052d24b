#include "stream/StageTime.h"

#include <json/value.h>

#include <algorithm>
#include <string>

void ReportStageTimes(Json::Value& report, std::span<const StageTime> stages, std::span<const uint32_t> steps)
{
    for (const StageTime& stage : stages)
    {
        const auto step = std::find(steps.begin(), steps.end(), stage.step);
        if (step == steps.end())
            continue;
        const std::string number = std::to_string(step - steps.begin() + 1);
        report["t" + number] = stage.milliseconds;
        report["r" + number] = stage.error;
    }
}
