#pragma once

#include "core/Text.h"
#include "stream/CorvaTransport.h"
#include "stream/StageTime.h"

#include <vector>

// What the two transports share that reach the device itself, and prove themselves with its operation code.
class CDeviceTransport : public CCorvaTransport
{
public:
    int GetStream(int session, StreamRequest& request, bool retry) override;

    // The error of the first attempt, without a detail text.
    int GetErrorInfo(int& code, std::string& detail) const override;
    bool DidOperationCodeExpire(int error) const override;

protected:
    using CCorvaTransport::CCorvaTransport;

    void InitStatistic(StreamRequest& request) override;
    virtual bool NeedsOperationCode(const StreamOpenParam&) const { return true; }

    Json::Value DeviceStatistics(int initialRetryCount) const REQUIRES(m_lock);

    // The record of that step, appended as a copy of `stage` when there is none.
    StageTime& StageOf(const StageTime& stage) REQUIRES(m_lock);

    // For the client's records. A recorder's serial that does not fit is left out, not cut.
    static CorvaTimeRange MakeRange(std::string_view begin, std::string_view end);
    static void CopySuperSerial(std::span<char> field, const DevInfoV17& device);

    template <typename Record>
    static void FillAccess(Record& record, const StreamOpenParam& param)
    {
        CopyText(record.casIp, param.server.casIP);
        record.casPort = param.server.casPort;
        CopyText(record.stunIp, param.server.stunIP);
        record.stunPort = param.server.stunPort;
        CopyText(record.operationCode, param.operationCode);
        CopyText(record.operationKey, param.operationKey);
        CopyText(record.permanentKeyMd5, param.KeyDigest());
        record.hasOperationCode = 1;
    }

    std::vector<StageTime> m_stageTimes GUARDED_BY(m_lock);

private:
    std::string m_deviceAddress GUARDED_BY(m_lock);
    uint32_t m_devicePort GUARDED_BY(m_lock) = 0;
};
