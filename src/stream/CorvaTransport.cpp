#include "stream/CorvaTransport.h"

#include "core/Guarded.h"
#include "core/Log.h"

int CCorvaTransport::CreateSession(TransMsgCallback onMessage, TransDataCallback onData, void* user)
{
    const int session = Client().CreateSession(OnMessage, OnData, this);
    if (session < 0)
    {
        LOG_ERROR("TraceId:%s %s", GetTraceId().c_str(), m_wording.createFailed);
        return -1;
    }
    LOG_INFO("TraceId:%s C%s::CreateSession =%d", GetTraceId().c_str(), m_wording.name, session);
    SetCallBack(onMessage, onData, user);
    m_session = session;
    return session;
}

int CCorvaTransport::DestroySession(int session)
{
    if (!IsValid(session, "DestroySession"))
        return -1;
    m_session = -1;
    const int result = Client().DestroySession(session);
    SetCallBack(nullptr, nullptr, nullptr);
    return result;
}

bool CCorvaTransport::IsValid(int session, const char* operation) const
{
    if (session < 0)
        LOG_ERROR("TraceId:%s %s[%d] %s sessionid error", GetTraceId().c_str(), m_wording.name, session,
                  operation);
    return session >= 0;
}

int CCorvaTransport::LogFailure(int session, const char* transport, const char* operation, int result) const
{
    if (result != 0)
        LOG_ERROR("TraceId:%s %s[%d] %s failed. errid:%d", GetTraceId().c_str(), transport, session,
                  operation, Client().GetLibLastError());
    return result;
}

int CCorvaTransport::OnMessage(int session, uint32_t message, void* user, CorvaMessageValue value, void* info,
                               void*)
{
    const auto* transport = static_cast<const CCorvaTransport*>(user);
    if (!transport)
        return -1;
    if (message == CORVA_MSG_STAGE)
        transport->ForwardMessage(session, message, 0, value.stage);
    else
        transport->ForwardMessage(session, message, transport->m_way == StreamWay::Cloud ? 0 : value.error,
                                  info);
    return 0;
}

int CCorvaTransport::OnData(int session, void* user, uint32_t dataType, const uint8_t* data, uint32_t length)
{
    auto* transport = static_cast<CCorvaTransport*>(user);
    if (!transport)
        return -1;
    return Guarded([&] {
        if (const StreamWay way = transport->m_way; way != StreamWay::None)
            transport->ForwardData(session, way, static_cast<int32_t>(dataType), {data, data ? length : 0});
        return 0;
    });
}
