// A playback that is served by the record cache.
#include "play/Vantrel.h"

#include "core/LastError.h"

int CVantrel::SetNextRecordInfo(const std::optional<RecordSource>&, const std::string&, const char*,
                                const char*)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::StartCacheRecord(const char*)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::StopCacheRecord()
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

void CVantrel::ReleaseDownloadMgr() {}
