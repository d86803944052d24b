#pragma once

#include "stream/StageTime.h"

#include <corva.h>

#include <cstdint>
#include <string>
#include <vector>

struct StreamRequest;

// The P2P links that the cloud access client has punched ahead of a play. Any thread may ask; none of
// the queries waits for a setup under way.
class IPreConnInterface
{
public:
    // What SetupPreConnection returns when the device has refused the operation code or its key.
    static constexpr int kCodeRefused = -2;

    // 0, -1 or kCodeRefused. With `retry` the operation code is fetched afresh.
    virtual int SetupPreConnection(int session, StreamRequest& request, CorvaP2PStatusCallback callback,
                                   void* user, bool retry) = 0;

    // These give -1 or false when the client lacks the function.
    virtual int StopPreConnection(int session) = 0;
    virtual bool IsPreConnectionSucceed(const std::string& serial, uint32_t channel) const = 0;
    virtual bool IsPrePunching(const std::string& serial, uint32_t channel) const = 0;
    virtual int GetPreConnStatistic(int session, CorvaPreConnStatistic& record) const = 0;

    virtual void ClearStageTimes() = 0;
    virtual void SetStageTime(const StageTime& stage) = 0;
    virtual std::vector<StageTime> GetStageTimes() const = 0;

protected:
    ~IPreConnInterface() = default;
};
