// Playing a local file.
#include "play/Vantrel.h"

#include "core/LastError.h"

int CVantrel::PlayFile(const char* path, unsigned, void*, const char*)
{
    if (!path || !*path)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::SetDecPos(unsigned)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

void CVantrel::TaskPlayFile(const UrlPlayTask&) {}
