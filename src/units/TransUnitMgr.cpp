#include "units/TransUnitMgr.h"

#include "core/Crypto.h"
#include "core/Text.h"

#include <new>

namespace {
// The two lines that carry the path are written below.
constexpr UnitDescription kDescription{
    .loaderName = "CTransUnitMgr::LoadTransUnitLibByVtdu_WQ",
    .unloaderName = "CTransUnitMgr::UnloadTransUnitLibByVtdu_WQ",
    .loadError = QV_ERROR_LOAD_RELAY,
    .pauseBeforeUnload = true,
    .loaded = {"libquenta.dll Load Succ, m_iInitCountByVtdu_WQ = %d"},
    .notLoaded = {"libquenta.dll Not Load, m_iInitCountByVtdu_WQ = %d"},
    .released = {"libquenta.dll UnLoad, m_iInitCountByVtdu_WQ = %d"},
    .unloaded = {"libquenta.dll UnLoad, m_iInitCountByVtdu_WQ = %d"},
};

// Per thread, so that two starts that fail together each report their own code.
thread_local int t_lastError = QV_ERROR_NONE;

int FailWith(int error)
{
    t_lastError = error;
    return -1;
}

void SetPeer(ClientApi& client, const RelayStartParam& param)
{
    client.vtm_addr(param.vtmAddress, param.vtmPort).dev_serial(param.serial);
    if (IsEmpty(param.channelText))
        client.channel(param.channel);
    else
        client.channel(param.channelText);
    client.client_type(param.clientType).client_isp_type(param.clientIspType).auth_type(param.authType);
    client.pds_str(param.pds).extension(param.extension).proxy_count(param.proxyCount);
}

void SetEncryption(ClientApi& client, const RelayStartParam& param)
{
    LOG_INFO("SessionId:%s encrypt:%d, keyVersion:%d", param.sessionId, param.encrypt, param.keyVersion);
    if (!param.encrypt)
        return;
    if (const auto key = Base64DecodeEx(FieldText(param.publicKey)))
        client.enable_encrypt(key->data(), static_cast<int>(key->size()), param.keyVersion, /*flags=*/0);
    else
        LOG_ERROR("vtdu_encrypt ssl_base64_decodeEx error");
}

void SetContent(ClientApi& client, const RelayStartParam& param)
{
    if (param.kind == RelayStreamKind::Live)
    {
        client.stream_type(param.streamType);
        if (param.forceProxy)
            client.force_proxy();
        return;
    }
    client.playback_serial(param.playbackSerial);
    if (param.kind == RelayStreamKind::Playback)
        client.duration(param.beginTime, param.endTime);
    else
        client.download(param.beginTime, param.endTime);
    client.stream_tag(param.streamTag);
}
} // namespace

CTransUnitMgr::CTransUnitMgr() : CUnit(kDescription, m_noFunctions) {}

bool CTransUnitMgr::LoadTransUnitLibByVtdu_WQ(const char* path)
{
    WPX_Guard guard(&LoadLock());
    if (!Load(path))
        return false;
    if (InitCount() > 1)
        LOG_INFO("libquenta.dll.dll(%s)  Already Load, m_iInitCountByVtdu_WQ = %d", TextOrEmpty(path),
                 InitCount());
    return true;
}

void CTransUnitMgr::OnLoadFailed(const char* path, int systemError)
{
    LOG_ERROR_AT(kDescription.loaderName, "Load libquenta.dll(path:%s) failed[syserr: %d]", TextOrEmpty(path),
                 systemError);
}

int CTransUnitMgr::LastError()
{
    return t_lastError;
}

int CTransUnitMgr::CreateRelayClient()
{
    std::shared_ptr<ClientApi> client;
    try
    {
        client = std::make_shared<ClientApi>();
    }
    catch (const std::bad_alloc&)
    {
        return FailWith(QV_ERROR_RELAY_CLIENT_CREATE);
    }
    const int id = CreateSessionIdByStreamClnHandle(client);
    return id < 0 ? FailWith(QV_ERROR_RELAY_NO_SESSION_ID) : id;
}

int CTransUnitMgr::CreateSessionIdByStreamClnHandle(const std::shared_ptr<ClientApi>& client)
{
    WPX_Guard guard(&m_tableLock);
    for (int tried = 0; tried <= kSessionIdLimit; ++tried)
    {
        if (m_clients.try_emplace(m_lastId, client).second)
            return m_lastId;
        m_lastId = (m_lastId + 1) % kSessionIdLimit;
    }
    LOG_ERROR("Find Unique Session Failed");
    return -1;
}

std::shared_ptr<ClientApi> CTransUnitMgr::FindRelayClient(int id) const
{
    WPX_Guard guard(&m_tableLock);
    const auto found = m_clients.find(id);
    if (found != m_clients.end())
        return found->second;
    FailWith(QV_ERROR_RELAY_NO_SESSION);
    return nullptr;
}

void CTransUnitMgr::DestroyRelayClient(int id)
{
    WPX_Guard guard(&m_tableLock);
    const auto entry = m_clients.extract(id);
    // The client goes outside the lock: its destructor waits for a callback, which may call this adapter.
    guard.Release();
    if (!entry)
        FailWith(QV_ERROR_RELAY_NO_SESSION);
}

int CTransUnitMgr::SetStreamCallback(int id, ClientApi::StreamCallback callback, void* user)
{
    const auto client = FindRelayClient(id);
    if (!client)
        return -1;
    client->set_stream_callback(callback, user);
    return 0;
}

int CTransUnitMgr::SetFetchTokenCallback(int id, ClientApi::FetchTokenCallback callback, void* user)
{
    const auto client = FindRelayClient(id);
    if (!client)
        return -1;
    client->set_fetch_token_callback(callback, user);
    return 0;
}

int CTransUnitMgr::ConfigLog(int id, int level, ClientApi::LogCallback sink)
{
    if (!FindRelayClient(id))
        return -1;
    ClientApi::config_log(level, sink);
    return 0;
}

int CTransUnitMgr::StartWQRealStream(int id, const RelayStartParam* param)
{
    const auto client = FindRelayClient(id);
    if (!client)
    {
        LOG_ERROR("SessionId:%s session error", param->sessionId);
        return -1;
    }

    SetPeer(*client, *param);
    if (param->supportSeek2Playback == 1)
    {
        m_iSupportSeek2Playback = true;
        LOG_INFO("m_iSupportSeek2Playback:%d", 1);
    }
    SetEncryption(*client, *param);
    SetContent(*client, *param);

    LOG_INFO("strSessionId:%s Begin StartWQRealStream,iSessionId:%d", param->sessionId, id);
    const int result = client->start();
    LOG_INFO("strSessionId:%s End   StartWQRealStream,iSessionId:%d, iRet:%d", param->sessionId, id, result);
    if (result == 0)
        return 0;
    LOG_ERROR("SessionId:%s treamClient->start error = %d", param->sessionId, result);
    return FailWith(result);
}

int CTransUnitMgr::Stop(int id)
{
    const auto client = FindRelayClient(id);
    if (!client)
        return -1;
    client->stop();
    return 0;
}

int CTransUnitMgr::Playback_Seek(int id, const char* begin, const char* end, const char* seekId)
{
    const auto client = FindRelayClient(id);
    if (!client)
    {
        LOG_ERROR("Playback_Seek ERROR QV_ERROR_QUENTALIB_SESSION_NOT_EXIST");
        return -1;
    }
    if (m_iSupportSeek2Playback)
        client->seekuuid(seekId);
    const int result = client->duration(begin, end).playback_seek();
    if (result != 0)
        LOG_INFO("CTransUnitMgr::Playback_Seek iSessionId:%d iRet:%d", id, result);
    return result;
}

int CTransUnitMgr::Playback_SetSpeed(int id, int speed)
{
    const auto client = FindRelayClient(id);
    return client ? client->playback_set_speed(speed) : -1;
}

std::shared_ptr<const ClientApi::StreamReport> CTransUnitMgr::GetReport(int id)
{
    const auto client = FindRelayClient(id);
    if (!client)
        return nullptr;
    return {client, client->get_report()};
}
