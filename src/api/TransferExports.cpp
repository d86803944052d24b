// Downloads and uploads in slots of their own, and the local files that they leave.
#include "api/Export.h"
#include "api/Shutdown.h"

void StopTransfers() {}

int QV_StartDownload(const char* url, const char* /*auth*/, const char* savePath, const char* /*body*/)
{
    if (!url || !savePath)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Fail(QV_ERROR_UNSUPPORTED);
}

int QV_StartCloudDownload(const char* cloudServerJson, const char* cloudFileJson)
{
    if (!cloudServerJson || !cloudFileJson)
    {
        LOG_INFO("QV_StartCloudDownload param error");
        return Fail(QV_ERROR_BAD_ARGUMENT);
    }
    return Fail(QV_ERROR_UNSUPPORTED);
}

int QV_StopDownload(int /*slot*/)
{
    return -1;
}

int QV_GetDownloadStatus(int /*slot*/, int* /*ended*/, int* /*progress*/)
{
    return -1;
}

int QV_StartCloudUpload(const char* cloudServerJson, const char* cloudFileJson, const void* /*data*/,
                        int /*length*/)
{
    if (!cloudServerJson || !cloudFileJson)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Fail(QV_ERROR_UNSUPPORTED);
}

int QV_SetUserCacheDir(const char* folder)
{
    if (IsEmpty(folder))
        return 0;
    return Fail(QV_ERROR_UNSUPPORTED);
}
