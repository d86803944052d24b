// The controls of a playback, and its flow control.
#include "play/Vantrel.h"

#include "core/LastError.h"

int CVantrel::Pause()
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::Resume()
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::VantrelCtrl(int, const char*, unsigned)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::Slow()
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::Frame()
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::Seek(const char*, const char*)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::ChangeRange(const char*, const char*)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::RefreshPlay()
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

void CVantrel::StartFlowControl() {}

void CVantrel::StopPlaybackControl() {}
