#pragma once

#include "stream/StageTime.h"
#include "stream/StatisticsBase.h"

#include <vector>

// The report of a series of attempts at a P2P pre-connection. Of the base it uses only the error.
class CPreConnStat : public CStatisticsBase
{
public:
    void SetDevNatType(uint32_t natType) override { dnt = natType; }

    // Cuts `desc` to 255 characters, and every other text to 63.
    std::string GetStatJson() const override;

    // Named as the keys of the report.
    std::string tid;
    int32_t cnt = 0;  // the client's NAT type
    uint32_t dnt = 0; // the device's
    std::string casIP;
    uint32_t casPort = 0;
    std::string stunIP;
    uint32_t stunPort = 0;
    std::string deviceIP;
    uint32_t devicePort = 0;
    std::string devinnerIP;
    uint32_t devinnerPort = 0;
    std::string upnpIP;
    uint32_t upnpPort = 0;
    uint32_t punchType = 0;
    uint32_t retryCount = 0;
    std::string desc;
    uint32_t clientType = kDefaultClientType;
    uint32_t ver = 0;
    std::string devSerial;

    std::vector<StageTime> stageTimes;

private:
    static constexpr uint32_t kDefaultClientType = 9;
};
