// Replaying a file in cloud storage.
#include "play/Vantrel.h"

#include "core/LastError.h"

int CVantrel::StartCloudReplay(void*, const char*, const char*)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

void CVantrel::TaskCloudReplay(CloudPlayParam&) {}
