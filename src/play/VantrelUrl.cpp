// Playing a device of the older generation by its URL.
#include "play/Vantrel.h"

#include "core/LastError.h"

int CVantrel::StartPlay(const char*, const char*, int, void*, const char*, const char*, const char*,
                        UrlStreamKind)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::ReStartPlay()
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

void CVantrel::TaskStartPlay(const UrlPlayTask&) {}

void CVantrel::TaskContinuePlayBack() {}
