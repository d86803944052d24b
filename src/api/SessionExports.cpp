// Sessions, their callbacks, and the start and stop of their plays.
#include "api/Export.h"
#include "api/PlayExInfo.h"

int QV_AllocSession()
{
    int index = -1;
    if (CallManager(&CVantrelMgr::AllocSession, &index) != 0)
        LOG_ERROR("申请取流对象ID失败.");
    return index;
}

int QV_FreeSession(int session)
{
    if (session < 0)
        return REFUSE_ARGUMENTS("索引ID<0.");
    const int result = CallManager(&CVantrelMgr::FreeSession, session);
    if (result != 0)
        LOG_ERROR("索引ID有误,找不到匹配的对象.");
    return result;
}

int QV_SetSessionId(int session, const char* sessionId)
{
    return Guarded([&] {
        const auto found = SessionManager().Find(session, "GetVantrel failed. iPlayID");
        return found ? found->SetSessionId(sessionId) : -1;
    });
}

int QV_SetDataCallBack(int session, DataCallBackFunc onData, DataCallBackFunc onCover, void* user)
{
    return CallSession(session,
                       [&](CVantrel& found) { found.HostCallbacks().SetData(onData, onCover, user); });
}

int QV_SetDisplayCallBack(int session, DisplayFunc callback, void* user)
{
    return CallSession(session, [&](CVantrel& found) { found.HostCallbacks().SetDisplay(callback, user); });
}

int QV_RigisterDrawFun(int session, DrawFunc callback, void* user)
{
    return CallSession(session, [&](CVantrel& found) { found.HostCallbacks().SetDraw(callback, user); });
}

int QV_SetEncTypeChangeCallBack(int session, EncTypeChangeFunc callback, void* user)
{
    return CallSession(session,
                       [&](CVantrel& found) { found.HostCallbacks().SetEncTypeChange(callback, user); });
}

int QV_Play_V17(int session, void* window, const char* clientId, int playType, const char* deviceJson,
                const char* serverJson, const char* startTime, const char* stopTime, unsigned streamType)
{
    if (session < 0 || !clientId || !deviceJson || !serverJson)
        return REFUSE_ARGUMENTS(DESCRIPTIONS_MISSING, clientId, deviceJson, serverJson);
    return Guarded([&] {
        return SessionManager().StartPlay_V17(session, window, clientId, playType, deviceJson,
                                              NullIfEmpty(serverJson), NullIfEmpty(startTime),
                                              NullIfEmpty(stopTime), streamType);
    });
}

int QV_PlayEx(int session, void* window, const PlayExInfo* info)
{
    if (session < 0 || !info)
        return REFUSE_ARGUMENTS("INFORMATION pointer ERROR, iPlayID:%d", session);
    if (info->session < 0 || FieldText(info->clientId).empty())
        return Fail(QV_ERROR_BAD_ARGUMENT);

    return Guarded([&] {
        const std::string clientId(FieldText(info->clientId));
        const std::string startTime(FieldText(info->startTime));
        const std::string stopTime(FieldText(info->stopTime));
        return SessionManager().StartPlay_V17(info->session, window, clientId.c_str(), info->playType,
                                              DeviceOf(*info), ServerOf(*info), startTime.c_str(),
                                              stopTime.c_str(), info->streamType);
    });
}

int QV_Play(int session, const char* url, const char* auth, int linkMode, void* window, const char* startTime,
            const char* stopTime, const char* serverInfo, unsigned forcedKind)
{
    if (session < 0 || !url || !auth)
        return REFUSE_ARGUMENTS("INFORMATION pointer ERROR, iSession:%d,szUrl:%p,szAuth:%p", session, url,
                                auth);
    return CallManager(&CVantrelMgr::StartPlay, session, url, auth, linkMode, window, NullIfEmpty(startTime),
                       NullIfEmpty(stopTime), NullIfEmpty(serverInfo),
                       static_cast<UrlStreamKind>(forcedKind));
}

int QV_StartCloudReplay(int session, void* window, const char* cloudServerJson, const char* cloudFileJson)
{
    return Guarded([&] {
        const auto found = SessionManager().Find(session, "StartCloudReplay GetVantrel failed. iIndex");
        return found ? found->StartCloudReplay(window, cloudServerJson, cloudFileJson) : -1;
    });
}

int QV_PlayFile(int session, const char* path, unsigned startMs, void* window, const char* key)
{
    return CallSession(session, &CVantrel::PlayFile, path, startMs, window, key);
}

int QV_Stop(int session)
{
    return CallManager(&CVantrelMgr::StopPlay, session);
}

int QV_Stop_V17(int session)
{
    return CallManager(&CVantrelMgr::StopPlay_V17, session);
}

int QV_ReStartPlay(int session)
{
    return CallSession(session, &CVantrel::ReStartPlay);
}

int QV_GetPlayOperationId(int session, char* out)
{
    if (session < 0 || !out)
        return REFUSE_ARGUMENTS("INFORMATION pointer ERROR");
    return Guarded([&] {
        std::string operationId;
        const int result = SessionManager().GetPlayOperationId(session, operationId);
        if (result == 0)
            WriteText(out, QV_OPERATION_ID_SIZE, operationId);
        return result;
    });
}

int QV_StartPreConnection(int session, const char* clientId, const char* deviceJson, const char* serverJson,
                          const char* p2pServerJson)
{
    if (session < 0 || !clientId || !deviceJson || !serverJson)
        return REFUSE_ARGUMENTS(DESCRIPTIONS_MISSING, clientId, deviceJson, serverJson);
    return CallManager(&CVantrelMgr::StartPreConnection, session, clientId, deviceJson, serverJson,
                       p2pServerJson);
}

int QV_StopPreConnection(int session)
{
    if (session < 0)
        return REFUSE_ARGUMENTS(SESSION_INVALID, session);
    return CallManager(&CVantrelMgr::StopPreConnection, session);
}
