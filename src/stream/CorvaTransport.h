#pragma once

#include "stream/StreamBase.h"
#include "units/CorvaUnitMgr.h"

// What the transports that run on a session of the cloud access client share.
class CCorvaTransport : public CStreamBase
{
public:
    int CreateSession(TransMsgCallback onMessage, TransDataCallback onData, void* user) override;
    int DestroySession(int session) override;

protected:
    // How the log speaks of the transport.
    struct Wording
    {
        const char* name;
        const char* createFailed;
    };

    CCorvaTransport(Wording wording, StreamWay way) : m_way(way), m_wording(wording) {}

    static CCorvaUnitMgr& Client() { return CCorvaUnitMgr::GetInstance(); }

    // Logs a refusal.
    bool IsValid(int session, const char* operation) const;
    // Returns the result of a seek or a speed change, and logs one that is a failure.
    int LogFailure(int session, const char* transport, const char* operation, int result) const;

    std::atomic<StreamWay> m_way;

private:
    static int OnMessage(int session, uint32_t message, void* user, CorvaMessageValue value, void* info,
                         void* extra);
    static int OnData(int session, void* user, uint32_t dataType, const uint8_t* data, uint32_t length);

    const Wording m_wording;
};
