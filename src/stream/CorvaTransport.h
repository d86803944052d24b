#pragma once

#include "stream/StreamBase.h"
#include "units/CorvaUnitMgr.h"

// What the transports that run on a session of the cloud access client share.
class CCorvaTransport : public CStreamBase
{
public:
    int CreateSession(TransMsgCallback onMessage, TransDataCallback onData, void* user) override;
    int DestroySession(int session) override;

    // As the client does them for a direct and for a cloud stream.
    int Stop(int session) override;
    int Pause(int session) override;
    int Resume(int session) override;

protected:
    // The name stands for the transport in the log.
    CCorvaTransport(const char* name, StreamWay way) : m_way(way), m_name(name) {}

    static CCorvaUnitMgr& Client() { return CCorvaUnitMgr::GetInstance(); }

    // Logs a refusal.
    bool IsValid(int session, const char* operation) const;

    // Returns request(), whose outcome it logs; -1 without making it for an invalid session.
    template <typename Request>
    int Control(int session, const char* operation, Request request)
    {
        return IsValid(session, operation) ? LogOutcome(session, operation, request()) : -1;
    }

    std::atomic<StreamWay> m_way;

private:
    static int OnMessage(int session, uint32_t message, void* user, CorvaMessageValue value, void* info,
                         void* extra);
    static int OnData(int session, void* user, uint32_t dataType, const uint8_t* data, uint32_t length);

    int LogOutcome(int session, const char* operation, int result) const;

    const char* const m_name;
};
