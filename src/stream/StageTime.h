#pragma once

#include <cstdint>
#include <span>

namespace Json {
class Value;
}

// One stage of setting up a P2P link, as the cloud access client reports it.
struct StageTime
{
    uint32_t step = 0;
    uint32_t result = 0;
    uint32_t milliseconds = 0;
    uint32_t error = 0; // with QV_ERROR_BASE_CAS added; 0 for none
};

// Writes the time and the error of the first of the steps as "t1" and "r1", those of the second as "t2" and
// "r2", and so on. A step without a record is left out; of two records the later one counts.
void ReportStageTimes(Json::Value& report, std::span<const StageTime> stages,
                      std::span<const uint32_t> steps);
