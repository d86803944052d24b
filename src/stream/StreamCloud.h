#pragma once

#include "stream/CorvaTransport.h"

// Fetches a recording from cloud storage, for a replay or a download.
class CStreamCloud : public CCorvaTransport
{
public:
    CStreamCloud();
    ~CStreamCloud() override;

    int Stop(int session) override;
    int Pause(int session) override;
    int Resume(int session) override;
    int Seek(int session, const char* begin, const char* end, const char* seekId) override;
    int SetScale(int session, int speed, const char* osdTime, int mode) override;
    int ChangeRange(int session, const char* position) override;

    std::string GetStatisticInfo() override;
    bool IsRetryableError() const override;

private:
    int Start(int session, StreamRequest& request) override;
    void InitStatistic(StreamRequest& request) override;
    int StartDownload(int session, ServerAddr& server, const CloudStreamParam& param);
    int StartPlayback(int session, ServerAddr& server, const CloudStreamParam& param);
    bool HasSession(int session) const;

    std::string m_serverAddress GUARDED_BY(m_lock);
    uint32_t m_serverPort GUARDED_BY(m_lock) = 0;
};
