#include "stream/StreamViaVtdu.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"
#include "stream/ErrorList.h"
#include "units/GetHDSignUnitMgr.h"

namespace {
constexpr int kClientLogLevel = 4;

bool IsUsable(const VtmAddr& address)
{
    return !address.addr.empty() && address.port > 0;
}

VtmAddr CurrentAddress(const ServerInfoV17& server)
{
    return {server.vtmIP, static_cast<int32_t>(server.vtmPort)};
}
} // namespace

CStreamViaVtdu::CStreamViaVtdu()
{
    LOG_INFO("StreamViaVtdu Constructor");
}

CStreamViaVtdu::~CStreamViaVtdu()
{
    LOG_INFO("StreamViaVtdu Destructor");
}

int CStreamViaVtdu::CreateSession(TransMsgCallback onMessage, TransDataCallback onData, void* user)
{
    const std::string hdSign = GetHDSign().value_or("");
    const int id = Client().CreateRelayClient();
    m_session = id;
    if (id < 0)
    {
        const int error = CTransUnitMgr::LastError();
        LOG_ERROR("TraceId:%s %s, SessionId = %d, ErrorCode = %d", GetTraceId().c_str(),
                  "CreateWQSession failed", id, error);
        return Fail(error + QV_ERROR_BASE_RELAY);
    }

    SetCallBack(onMessage, onData, user);
    Client().SetStreamCallback(id, PopRecvData, this);
    Client().SetFetchTokenCallback(id, FetchTokenCallback, this);
    Client().ConfigLog(id, kClientLogLevel, StreamClnLog);
    LOG_INFO("TraceId:%s RegisterEvent Session: %d, this: %p", GetTraceId().c_str(), id,
             static_cast<void*>(this));

    const WPX_Guard guard(&m_lock);
    m_hdSign = hdSign;
    return id + kHandleBase;
}

int CStreamViaVtdu::DestroySession(int session)
{
    if (!IsValid(session))
        return -1;
    m_session = -1;
    Client().DestroyRelayClient(session - kHandleBase);
    LOG_INFO("TraceId:%s Vtdu[%d] DestroySession", GetTraceId().c_str(), session);
    SetCallBack(nullptr, nullptr, nullptr);
    return 0;
}

bool CStreamViaVtdu::IsValid(int session) const
{
    if (session < kHandleBase)
        LOG_ERROR("TraceId:%s StreamViaVtdu Session failed iStreamSession:%d.", GetTraceId().c_str(),
                  session);
    return session >= kHandleBase;
}

int CStreamViaVtdu::GetStream(int session, StreamRequest& request, bool retry)
{
    const StreamOpenParam* param = RequireDeviceParam(request);
    if (!param)
        return -1;
    if (!retry)
        InitStatistic(request);

    const VtmAddr address = CurrentAddress(param->server);
    if (!IsUsable(address))
    {
        LOG_ERROR("TraceId:%s %s, VTM IP = %s, VTM Port = %d", GetTraceId().c_str(),
                  "VTM information is invalid", address.addr.c_str(), address.port);
        return Fail(QV_ERROR_NO_RELAY_ADDRESS, "Vtm info is invalid");
    }

    const TkTokenInfo tkInfo{param->device.Serial, ChannelNumber(param->device),
                             param->businessClass == BusinessClass::None ? TkTokenInfo::kPreview
                                                                         : TkTokenInfo::kPlayback};
    LOG_INFO("tkTOkenInfo: m_strDevSerial = %s, m_iChannelNo = %d m_iTkToenType = %d ", tkInfo.serial.c_str(),
             tkInfo.channel, tkInfo.type);
    {
        const WPX_Guard guard(&m_lock);
        m_tokenSource = {param->device.Token, param->server.tokenUrl, param->clientId, tkInfo};
        m_report.vtm = address;
    }
    return StartAndBook(session, request, retry);
}

int CStreamViaVtdu::ReGetStreamOfVTmExpire(int session, StreamRequest& request)
{
    const StreamOpenParam* param = RequireDeviceParam(request);
    if (!param)
        return -1;
    return RetryAt(session, request,
                   {param->server.vtmBackUpIp, static_cast<int32_t>(param->server.vtmBackUpPort)});
}

int CStreamViaVtdu::switchVTMaddress(int session, StreamRequest& request, size_t index)
{
    const StreamOpenParam* param = RequireDeviceParam(request);
    if (!param)
        return -1;
    if (index >= param->server.vtmBackups.size())
    {
        LOG_ERROR("Index out of range");
        return -1;
    }
    return RetryAt(session, request, param->server.vtmBackups[index]);
}

// An address that is of no use leaves the current one in place.
int CStreamViaVtdu::RetryAt(int session, StreamRequest& request, const VtmAddr& address)
{
    ServerInfoV17& server = request.DeviceParam()->server;
    if (IsUsable(address))
    {
        server.vtmIP = address.addr;
        server.vtmPort = address.port;
    }
    else
    {
        LOG_ERROR("TraceId:%s %s, VTM IP = %s, VTM Port = %d", GetTraceId().c_str(),
                  "Backup VTM information is invalid", address.addr.c_str(), address.port);
    }

    const int result = GetStream(session, request, /*retry=*/true);
    if (result != 0)
        LOG_ERROR("TraceId:%s GetStream failed, VTM IP = %s, ret = %d", GetTraceId().c_str(),
                  server.vtmIP.c_str(), result);
    return result;
}

int CStreamViaVtdu::Stop(int session)
{
    LOG_INFO("TraceId:%s %s, StreamSession:%d", GetTraceId().c_str(), "begin vtdu stop", session);
    if (!IsValid(session))
        return -1;
    const int result = Client().Stop(session - kHandleBase);
    LOG_INFO("TraceId:%s Vtdu[%d] Stop, ret:%d", GetTraceId().c_str(), session, result);
    return result;
}

int CStreamViaVtdu::Seek(int session, const char* begin, const char* end, const char* seekId)
{
    LOG_ERROR("CStreamViaVtdu Seek");
    if (!IsValid(session) || !IsRange(begin, end))
        return -1;
    const int result = Client().Playback_Seek(session - kHandleBase, begin, end, seekId);
    if (result != 0)
        LOG_ERROR("TraceId:%s ViaVTDU[%d] PlaybackSeek failed. errid:%d", GetTraceId().c_str(), session,
                  result);
    return result;
}

int CStreamViaVtdu::SetScale(int session, int speed, const char*, int)
{
    if (!IsValid(session))
        return -1;
    const int result = Client().Playback_SetSpeed(session - kHandleBase, speed);
    if (result != 0)
        LOG_ERROR("TraceId:%s ViaVTDU[%d] SetScale failed. errid:%d", GetTraceId().c_str(), session, result);
    return result;
}

bool CStreamViaVtdu::IsRetryableError() const
{
    return !IsOneOf(GetSDKLastError(),
                    {QV_ERROR_DEVICE_UNAVAILABLE, QV_ERROR_PROXY_OPERATION_CODE, QV_ERROR_RELAY_5400,
                     QV_ERROR_RELAY_5402, QV_ERROR_RELAY_5403, QV_ERROR_RELAY_5404, QV_ERROR_RELAY_5407,
                     QV_ERROR_RELAY_5409, QV_ERROR_RELAY_5410, QV_ERROR_AUTH_FAILED, QV_ERROR_RELAY_5415,
                     QV_ERROR_RELAY_5451, QV_ERROR_RELAY_5452, QV_ERROR_RELAY_5491, QV_ERROR_RELAY_5544,
                     QV_ERROR_RELAY_5546, QV_ERROR_RELAY_6106});
}

bool CStreamViaVtdu::DidTokenExpire(int error) const
{
    return error == QV_ERROR_RELAY_TOKEN_EXPIRED;
}

void CStreamViaVtdu::PopRecvData(const char* data, unsigned long long length, unsigned int dataType,
                                 void* user)
{
    const std::span bytes(reinterpret_cast<const uint8_t*>(data), data ? length : 0);
    if (user)
        Guarded([&] { static_cast<CStreamViaVtdu*>(user)->OnPacket(dataType, bytes); });
}

void CStreamViaVtdu::OnPacket(unsigned int dataType, std::span<const uint8_t> data)
{
    switch (dataType)
    {
    case QUENTA_DATA_STREAM:
        return InteralDataCallBack(QV_DATA_STREAM, data);
    case QUENTA_DATA_HEADER:
    case QUENTA_DATA_NEW_HEADER:
        LOG_INFO("stream dataType:%d", dataType);
        return InteralDataCallBack(QV_DATA_HEADER, data);
    case QUENTA_DATA_FINAL_END:
        LOG_INFO("stream dataType:%d", dataType);
        return InteralDataCallBack(QV_DATA_FINAL_END, data);
    case QUENTA_DATA_SEEK_DONE:
        LOG_INFO("stream seek2.0 dataType:%d", dataType);
        return InteralDataCallBack(QV_DATA_SEEK_END, data);
    case QUENTA_DATA_STREAM_KEY:
    {
        const WPX_Guard guard(&m_lock);
        m_report.maskedStreamKey = Masked(AsText(data));
        LOG_INFO("TraceId:%s streamKey : %s ", GetTraceId().c_str(), m_report.maskedStreamKey.c_str());
        return;
    }
    case QUENTA_DATA_MESSAGE:
    {
        const std::string text(AsText(data));
        LOG_INFO("stream pData:%s", text.c_str());
        if (text == QUENTA_MESSAGE_STREAM_TIMEOUT || text == QUENTA_MESSAGE_DEVICE_CLOSED)
            return InteralDataCallBack(kDataRelayMessage, data);
        LOG_ERROR("TraceId:%s stream client callback error code :%s", GetTraceId().c_str(), text.c_str());
        return;
    }
    default:
        // The client counts its other types from one lower than the host does.
        return InteralDataCallBack(static_cast<int32_t>(dataType + 1), data);
    }
}

void CStreamViaVtdu::InteralDataCallBack(int32_t dataType, std::span<const uint8_t> data)
{
    if (const int id = m_session; id >= 0)
        ForwardData(id + kHandleBase, StreamWay::Relay, dataType, data);
    else
        LOG_ERROR("TraceId:%s session error", GetTraceId().c_str());
}

bool CStreamViaVtdu::FetchTokenCallback(char* buffer, int size, void* user)
{
    if (!user || !buffer || size <= 0)
        return false;
    return Guarded(false, [&] {
        return static_cast<CStreamViaVtdu*>(user)->FetchToken({buffer, size_t(size)});
    });
}

bool CStreamViaVtdu::FetchToken(std::span<char> buffer)
{
    WPX_Guard guard(&m_lock);
    const TokenSource source = m_tokenSource;
    guard.Release();

    std::string token = source.deviceToken;
    if (token.empty())
    {
        uint32_t cost = 0;
        const int result = GetTokenByParam(source.tokenUrl, source.clientSession, source.tkInfo, token, cost);
        const int error = result == 0 ? 0 : GetSDKLastError();
        LOG_INFO("FetchToken SessionId:%d  iRet:%d", m_session.load(), result);

        const WPX_Guard booking(&m_lock);
        m_firstAttempt.token = {m_firstAttempt.token.cost + cost, error};
        if (result != 0)
            return false;
    }
    if (token.size() < buffer.size())
        return CopyText(buffer, token);
    LOG_ERROR("TraceId:%s token %s of %zu characters does not fit into %zu bytes", GetTraceId().c_str(),
              Masked(token).c_str(), token.size(), buffer.size());
    return false;
}

void CStreamViaVtdu::StreamClnLog(const char* text)
{
    LOG_INFO("StreamClnLoag:%s", TextOrEmpty(text));
}
