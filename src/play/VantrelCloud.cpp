// Replaying a file in cloud storage.
#include "play/Vantrel.h"

#include "core/LastError.h"

int CVantrel::StartCloudReplay(void*, const char* serverJson, const char* fileJson)
{
    if (!serverJson || !fileJson)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Fail(QV_ERROR_UNSUPPORTED);
}

void CVantrel::TaskCloudReplay(CloudPlayParam&) {}
