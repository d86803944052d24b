// The operations that open and run sessions and links.
#include "units/CorvaUnitMgr.h"

#include "core/Address.h"
#include "core/Text.h"

namespace {
constexpr int kOneRange = 1;
constexpr int kTalkAudioType = 1;

std::string PeerOf(const DevConnInfo& device)
{
    return FormatText("CasServer:%s:%d, DevAddress:%s:%d:%d, ", device.casIp, device.casPort, device.deviceIp,
                      device.cmdPort, device.streamPort);
}
} // namespace

int CCorvaUnitMgr::CreateSession(CorvaMsgCallback onMessage, CorvaDataCallback onData, void* user)
{
    return Call({.name = THIS_FUNCTION, .failure = Operation::Negative, .clearsError = false},
                m_api.Corva_CreateSession, onMessage, onData, user);
}

int CCorvaUnitMgr::DestroySession(int session)
{
    return Call({.name = THIS_FUNCTION, .clearsError = false}, m_api.Corva_DestroySession, session);
}

int CCorvaUnitMgr::Start(int session, DevConnInfo device, int linkType)
{
    return Call({.name = THIS_FUNCTION, .peer = PeerOf(device)}, m_api.Corva_Start, session, &device,
                linkType);
}

int CCorvaUnitMgr::PlaybcakStart(int session, DevConnInfo device, const char* startTime, const char* stopTime)
{
    return Call({.name = THIS_FUNCTION, .peer = PeerOf(device)}, m_api.Corva_PlaybackStart, session, &device,
                startTime, stopTime);
}

int CCorvaUnitMgr::Stop(int session)
{
    return Call({THIS_FUNCTION}, m_api.Corva_Stop, session);
}

int CCorvaUnitMgr::PlaybcakPuse(int session)
{
    return Call({THIS_FUNCTION}, m_api.Corva_PlaybackPause, session);
}

int CCorvaUnitMgr::PlaybcakResume(int session)
{
    return Call({THIS_FUNCTION}, m_api.Corva_PlaybackResume, session);
}

int CCorvaUnitMgr::PlaybackChangeRate(int session, int rate, int viaPublicAddress)
{
    const int result = Call({THIS_FUNCTION}, m_api.Corva_PlaybackChangeRate, session, rate, viaPublicAddress);
    if (result == 0)
        LOG_INFO("Direct Connect get Stream Speed:%d,", rate);
    return result;
}

int CCorvaUnitMgr::PlaybackSeek(int session, const CorvaTimeRange& range, const char* seekId)
{
    return Call({THIS_FUNCTION}, m_api.Corva_PlaybackSeek, session, &range, kOneRange, seekId);
}

int CCorvaUnitMgr::SetP2PV3ConfigInfo(const P2PV3KeyConfig& config)
{
    if (!m_api.Corva_SetP2PV3ConfigInfo)
        return FailMissing(THIS_FUNCTION);
    m_api.Corva_SetP2PV3ConfigInfo(&config);
    return Conclude({THIS_FUNCTION}, 0);
}

int CCorvaUnitMgr::SetupPreConnection(int session, const CorvaPreConnParam& param)
{
    return Call({THIS_FUNCTION}, m_api.Corva_SetupPreConnection, session, &param);
}

int CCorvaUnitMgr::StartP2PPlay(int session, const CorvaP2PPlayParam& param)
{
    if (!m_api.Corva_StartP2PPlay)
        LOG_ERROR("CorvaStartP2PPlay func is not loaded");
    return Call({.name = THIS_FUNCTION, .logPrefix = "CorvaStartP2PPlay "}, m_api.Corva_StartP2PPlay, session,
                &param);
}

int CCorvaUnitMgr::StopP2PPlay(int session)
{
    const int result = Call({THIS_FUNCTION}, m_api.Corva_StopP2PPlay, session);
    if (result == 0)
        LOG_INFO("libcorva p2p session has been released");
    return result;
}

int CCorvaUnitMgr::P2PPlaybackControl(int session, const CorvaP2PControl& control)
{
    return Call({THIS_FUNCTION}, m_api.Corva_P2PPlaybackControl, session, &control);
}

template <class Function, class Info>
int CCorvaUnitMgr::StartCloud(const char* name, const Function& function, int session, ServerAddr& server,
                              const Info& info)
{
    CopyText(server.ip, GetIpAddress(server.ip));
    const ServerAddr copy = server;
    return Call({.name = name, .peer = FormatText("CloudServer:%s:%d, ", server.ip, server.port)}, function,
                session, &copy, &info);
}

int CCorvaUnitMgr::CloudPlayStart(int session, ServerAddr& server, ST_CLOUDVIDEO_INFO info)
{
    return StartCloud(THIS_FUNCTION, m_api.Corva_CloudPlayStart, session, server, info);
}

int CCorvaUnitMgr::CloudReplayStart(int session, ServerAddr& server, CloudDownloadInfo info)
{
    return StartCloud(THIS_FUNCTION, m_api.Corva_CloudReplayStart, session, server, info);
}

int CCorvaUnitMgr::CloudDownloadStart(int session, ServerAddr& server, CloudDownloadInfo info)
{
    return StartCloud(THIS_FUNCTION, m_api.Corva_CloudDownloadStart, session, server, info);
}

int CCorvaUnitMgr::CloudUploadStart(int session, ServerAddr& server, CloudUploadInfo info)
{
    return StartCloud(THIS_FUNCTION, m_api.Corva_CloudUploadStart, session, server, info);
}

int CCorvaUnitMgr::CloudPlaySeek(int session, const char* time)
{
    return Call({THIS_FUNCTION}, m_api.Corva_CloudSeek, session, time);
}

int CCorvaUnitMgr::CloudControl(int session, CorvaCloudControl speed)
{
    if (!m_api.Corva_CloudControlEx)
        LOG_ERROR("CorvaCloudControlEx func is not loaded ");
    return Call({.name = THIS_FUNCTION, .logPrefix = "CorvaCloudControlEx "}, m_api.Corva_CloudControlEx,
                session, &speed);
}

int CCorvaUnitMgr::CloudControlEx(int session, CorvaCloudControl seek)
{
    return Call({THIS_FUNCTION}, m_api.Corva_CloudControlEx, session, &seek);
}

int CCorvaUnitMgr::CloudInputData(int session, const uint8_t* data, uint32_t length)
{
    return Call({THIS_FUNCTION}, m_api.Corva_CloudInputData, session, data, length);
}

int CCorvaUnitMgr::CloudUploadStop(int session)
{
    return Call({THIS_FUNCTION}, m_api.Corva_CloudUploadStop, session);
}

int CCorvaUnitMgr::CloudDownloadStop(int session)
{
    return Call({THIS_FUNCTION}, m_api.Corva_CloudDownloadStop, session);
}

int CCorvaUnitMgr::VoiceTalkStartEx(int session, DevConnInfo device, int64_t timestamp)
{
    return Call({.name = THIS_FUNCTION, .peer = PeerOf(device)}, m_api.Corva_VoiceTalkStartEx, session,
                &device, kTalkAudioType, timestamp);
}

int CCorvaUnitMgr::VoiceTalkInputData(int session, const uint8_t* data, uint32_t length)
{
    if (!m_api.Corva_VoiceTalkInputData)
        return FailMissing(THIS_FUNCTION);
    return m_api.Corva_VoiceTalkInputData(session, data, length);
}

int CCorvaUnitMgr::VoiceTalkStop(int session)
{
    return Call({THIS_FUNCTION}, m_api.Corva_VoiceTalkStop, session);
}

int CCorvaUnitMgr::BuildDataLink(const CorvaDataLinkParam& param, CorvaLinkCallback onStatus,
                                 CorvaDataCallback onData, void* user)
{
    return Call({THIS_FUNCTION, Operation::MinusOne}, m_api.Corva_BuildDataLink, &param, onStatus, onData,
                user);
}

int CCorvaUnitMgr::WriteDataToLink(int link, const char* data, uint32_t length)
{
    return Call({.name = THIS_FUNCTION, .failure = Operation::Negative, .clearsError = false},
                m_api.Corva_WriteDataToLink, link, data, length);
}

int CCorvaUnitMgr::DestroyDataLink(int link)
{
    return Call({THIS_FUNCTION, Operation::MinusOne}, m_api.Corva_DestroyDataLink, link);
}
