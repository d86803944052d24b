// Downloading a file in cloud storage into the host's data callback.
#include "play/Vantrel.h"

#include "core/LastError.h"
#include "core/Log.h"

int CVantrel::StartDownloadCloudFileEx(const CloudPlayParam&, const char*, const char*)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::StopDownloadCloudFile()
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

void CVantrel::TaskStartDownloadCloudFile() {}

void CVantrel::TaskStopDownload()
{
    CloseStream();
    LOG_INFO("TaskStopDownload");
    NotifyAlways(QV_MSG_DOWNLOAD_STOPPED);
}
