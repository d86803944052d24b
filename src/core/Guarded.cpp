#include "core/Guarded.h"

#include "core/LastError.h"
#include "core/Log.h"

#include <exception>

void ReportCurrentException() noexcept
{
    try
    {
        throw;
    }
    catch (const std::exception& exception)
    {
        WriteLogInfo("catch a exception: %s", exception.what());
    }
    catch (...)
    {
        WriteLogInfo("catch a exception");
    }
    SetSDKLastError(QV_ERROR_NO_RESOURCE);
}
