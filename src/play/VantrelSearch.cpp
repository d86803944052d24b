// The session's record search.
#include "play/Vantrel.h"

#include "core/LastError.h"

int CVantrel::StartRecSearch(const char*, const char*)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::StartRecSearch_V17(const char*, unsigned, const char*, const char*, const char*, const char*)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::StopRecSearch()
{
    return 0;
}

void CVantrel::ReleaseRecSearch() {}
