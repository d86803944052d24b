#pragma once

#include "stream/StatisticsBase.h"

// The report of a live preview. Its text carries none of these values.
class CPlayRealStat : public CStatisticsBase
{
public:
    uint32_t startType = 0;
    uint32_t clientNatType = 0;
    uint32_t devNatType = 0;
    uint32_t attempt = 0;
};
