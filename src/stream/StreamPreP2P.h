#pragma once

#include "stream/DeviceTransport.h"
#include "stream/PreConnInterface.h"

// Sets up a P2P link ahead of a play, or fetches a stream over such a link.
class CStreamPreP2P final : public CDeviceTransport, public IPreConnInterface
{
public:
    CStreamPreP2P() : CDeviceTransport({"StreamPreP2P", "DirectConn Create Session failed."}, StreamWay::P2P)
    {}

    int GetStream(int session, StreamRequest& request, bool retry) override;
    int DestroySession(int session) override;
    int Stop(int session) override;
    int Pause(int session) override;
    int Resume(int session) override;
    int Seek(int session, const char* begin, const char* end, const char* seekId) override;
    int SetScale(int session, int speed, const char* osdTime, int mode) override;

    std::string GetStatisticInfo() override;
    bool IsRetryableError() const override;

    int SetupPreConnection(int session, StreamRequest& request, CorvaP2PStatusCallback callback, void* user,
                           bool retry) override;
    int StopPreConnection(int session) override;
    bool IsPreConnectionSucceed(const std::string& serial, uint32_t channel) const override;
    bool IsPrePunching(const std::string& serial, uint32_t channel) const override;
    int GetPreConnStatistic(int session, CorvaPreConnStatistic& record) const override;

    void ClearStageTimes() override;
    void SetStageTime(const StageTime& stage) override;
    std::vector<StageTime> GetStageTimes() const override;

private:
    int Start(int session, StreamRequest& request) override;
    bool NeedsOperationCode(const StreamOpenParam& param) const override;
    int StartP2PPlay(int session, const CorvaP2PPlayParam& play);
    bool HasSession(int session) const;

    // Of the stream that was asked for last, whether it started or not: a stop after a refused operation code
    // still ends the play of that device.
    std::string m_strGetStreamSerial GUARDED_BY(m_lock);
    int32_t m_p2pVersion GUARDED_BY(m_lock) = 0;
};
