// What a play session does with recordings: make, search, cache and download them, and fetch their covers.
#include "api/Export.h"
#include "record/VideoUtil.h"

namespace {
int RequestCover(int (CVantrelMgr::*operation)(int, const char*), int session, const char* requestJson)
{
    if (session < 0 || !requestJson)
        return REFUSE_ARGUMENTS(SESSION_INVALID, session);
    return CallManager(operation, session, requestJson);
}
} // namespace

int QV_StartSave(int session, const char* path, unsigned packType)
{
    return CallSession(session, &CVantrel::StartRecord, path, packType);
}

int QV_SwitchFile(int session, const char* path)
{
    return CallSession(session, &CVantrel::SwitchFile, path);
}

int QV_StopSave(int session)
{
    return CallSession(session, &CVantrel::StopRecord);
}

int QV_GetRecordFileSize(int session)
{
    return CallSession(session, &CVantrel::GetRecFileSize);
}

int QV_StartSearch_V17(int session, const char* clientId, unsigned searchType, const char* deviceJson,
                       const char* serverJson, const char* startTime, const char* stopTime)
{
    if (!clientId || !deviceJson || !serverJson || !startTime || !stopTime)
        return REFUSE_ARGUMENTS(DESCRIPTIONS_MISSING, clientId, deviceJson, serverJson);
    return CallSession(session, &CVantrel::StartRecSearch_V17, clientId, searchType, deviceJson, serverJson,
                       startTime, stopTime);
}

int QV_StartSearch(int session, const char* url, const char* text)
{
    if (!url || !text)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return CallSession(session, &CVantrel::StartRecSearch, url, text);
}

int QV_StopSearch(int session)
{
    return CallSession(session, &CVantrel::StopRecSearch);
}

int QV_GetlocalRecordCover(int session, const char* requestJson)
{
    return RequestCover(&CVantrelMgr::GetlocalRecordCover, session, requestJson);
}

int QV_LocalRecordCoverConnect(int session, const char* requestJson)
{
    return RequestCover(&CVantrelMgr::LocalRecordCoverConnect, session, requestJson);
}

int QV_GetlocalRecordCoverEx(int session, const char* requestJson)
{
    return RequestCover(&CVantrelMgr::GetlocalRecordCoverEx, session, requestJson);
}

int QV_LocalRecordCoverDisconnect(int session)
{
    if (session < 0)
        return REFUSE_ARGUMENTS(SESSION_INVALID, session);
    return CallManager(&CVantrelMgr::LocalRecordCoverDisconnect, session);
}

int QV_GetCorverFormLocalVideo(const char* videoPath, char* out, int* length)
{
    if (!videoPath || !out || !length)
        return -1;
    return Guarded([&] {
        std::string coverPath;
        const int result = CVideoUtil().GetCorverFormLocalVideo(videoPath, coverPath);
        if (*length <= std::ssize(coverPath))
            return -1;
        WriteText(out, *length, coverPath);
        *length = static_cast<int>(coverPath.size());
        return result;
    });
}

int QV_StartDownloadCloudFile_V17(int session, const char* cloudServerJson, const char* cloudFileJson)
{
    if (session < 0 || !cloudServerJson || !cloudFileJson)
        return REFUSE_ARGUMENTS("INFORMATION pointer ERROR, iSession:%d", session);
    return CallManager(&CVantrelMgr::StartDownloadCloudFile, session, cloudServerJson, cloudFileJson);
}

int QV_StopDownloadCloudFile_V17(int session)
{
    if (session < 0)
        return REFUSE_ARGUMENTS(SESSION_INVALID, session);
    return CallManager(&CVantrelMgr::StopDownloadCloudFile, session);
}

int QV_SetNextRecordInfo(int session, const char* clientId, int recordType, const char* recordJson,
                         const char* serverJson, const char* startTime, const char* stopTime)
{
    if (session < 0 || !clientId || !recordJson || !serverJson)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return CallManager(&CVantrelMgr::SetNextRecordInfo, session, clientId, recordType, recordJson, serverJson,
                       NullIfEmpty(startTime), NullIfEmpty(stopTime));
}
