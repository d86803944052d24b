// Downloads and uploads in slots of their own, and the local files that they leave.
#include "api/Export.h"
#include "api/Shutdown.h"
#include "record/CacheIndexMgr.h"
#include "record/CloudUploadMgr.h"
#include "record/DownloadMgr.h"

namespace {
// The slot when its session has started. Otherwise -1, and the slot is free again.
template <class Engine, class Session, class... Arguments>
int StartInSlot(Engine& engine, int slot, int (Session::*start)(Arguments...), Arguments... arguments)
{
    const int result = Guarded([&] {
        const auto session = engine.GetSession(slot);
        return session ? (*session.*start)(arguments...) : -1;
    });
    if (result == 0)
        return slot;
    engine.DestroySession(slot);
    return -1;
}
} // namespace

void StopTransfers()
{
    CDownloadMgr::GetInstance().DestroyAllSessions();
    CCloudUploadMgr::GetInstance().DestroyAllSessions();
}

int QV_StartDownload(const char* url, const char* auth, const char* savePath, const char* body)
{
    if (!url || !savePath)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return StartBackgroundWork([&] {
        CDownloadMgr& downloads = CDownloadMgr::GetInstance();
        int slot = -1;
        if (downloads.CreateSession(&slot) != 0)
            return -1;
        return StartInSlot(downloads, slot, &CDownloadSession::StartDownload, url, auth, savePath, body);
    });
}

int QV_StartCloudDownload(const char* cloudServerJson, const char* cloudFileJson)
{
    if (!cloudServerJson || !cloudFileJson)
    {
        LOG_INFO("QV_StartCloudDownload param error");
        return Fail(QV_ERROR_BAD_ARGUMENT);
    }
    return StartBackgroundWork([&] {
        CDownloadMgr& downloads = CDownloadMgr::GetInstance();
        int slot = -1;
        if (downloads.CreateSession(&slot) != 0)
        {
            LOG_INFO("QV_StartCloudDownload AllocSession failed");
            return -1;
        }
        slot = StartInSlot(downloads, slot, &CDownloadSession::StartCloudDownload, cloudServerJson,
                           cloudFileJson);
        if (slot < 0)
            LOG_INFO("QV_StartCloudDownload StartCloudDownload failed");
        return slot;
    });
}

int QV_StopDownload(int slot)
{
    return Guarded([&] {
        CDownloadMgr& downloads = CDownloadMgr::GetInstance();
        if (const auto session = downloads.GetSession(slot))
            session->StopDownload();
        else
            return -1;
        return downloads.DestroySession(slot);
    });
}

int QV_GetDownloadStatus(int slot, int* ended, int* progress)
{
    return Guarded([&] {
        const auto session = CDownloadMgr::GetInstance().GetSession(slot);
        if (!session || !ended || !progress)
            return -1;
        *ended = session->HasEnded();
        *progress = session->Progress();
        return 0;
    });
}

int QV_StartCloudUpload(const char* cloudServerJson, const char* cloudFileJson, const void* data, int length)
{
    if (!cloudServerJson || !cloudFileJson)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return StartBackgroundWork([&] {
        CCloudUploadMgr& uploads = CCloudUploadMgr::GetInstance();
        int slot = -1;
        if (uploads.CreateOrReclaimSession(&slot) != 0)
            return -1;
        return StartInSlot(uploads, slot, &CCloudUploadSession::StartCloudUpload, cloudServerJson,
                           cloudFileJson, data, length);
    });
}

int QV_SetUserCacheDir(const char* folder)
{
    Guarded([&] { return CacheIndexMgr::GetInstance().SetIndexFilePath(folder); });
    return 0;
}
