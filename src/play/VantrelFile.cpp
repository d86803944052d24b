// Playing a local file.
#include "play/Vantrel.h"

#include "core/LastError.h"

int CVantrel::PlayFile(const char*, unsigned, void*, const char*)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::SetDecPos(unsigned)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

void CVantrel::TaskPlayFile(const UrlPlayTask&) {}
