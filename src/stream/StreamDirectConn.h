#pragma once

#include "stream/DeviceTransport.h"

// Fetches a device's stream over a direct link, a P2P link punched for it, or a reverse direct link.
class CStreamDirectConn : public CDeviceTransport
{
public:
    CStreamDirectConn();
    ~CStreamDirectConn() override;

    int Stop(int session) override;
    int Pause(int session) override;
    int Resume(int session) override;
    int Seek(int session, const char* begin, const char* end, const char* seekId) override;
    int SetScale(int session, int speed, const char* osdTime, int mode) override;

    std::string GetStatisticInfo() override;
    void InitRetryCount() override { m_retryCount = 0; }
    bool IsRetryableError() const override;

    // A step that is reported again keeps its first error. Any thread.
    void ClearStageTimes();
    void SetStageTime(const StageTime& stage);
    std::vector<StageTime> GetStageTimes() const;

private:
    // What the report says about the two ends.
    struct Peers
    {
        std::string casIp;
        uint32_t casPort = 0;
        std::string stunIp;
        uint32_t stunPort = 0;
        int32_t deviceNatType = 0;
        int32_t clientNatType = 0;
    };

    int Start(int session, StreamRequest& request) override;
    void InitStatistic(StreamRequest& request) override;
    static DevConnInfo MakeConnInfo(const StreamOpenParam& param);
    bool HasSession(int session) const;

    Peers m_peers GUARDED_BY(m_lock);
    std::atomic<DirectKind> m_directKind = DirectKind::Lan;
};
