// The covers of the recordings on a device.
#include "play/Vantrel.h"

#include "core/LastError.h"

int CVantrel::GetlocalRecordCover(const LocalRecordDevInfo&)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::GetlocalRecordCoverEx(const LocalRecordDevInfo&)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::LocalRecordCoverConnect(const LocalRecordDevInfo&)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CVantrel::LocalRecordCoverDisconnect()
{
    return 0;
}
