#include "core/Guid.h"

#include "core/Log.h"
#include "core/Text.h"

#include <system.h>

std::string CreateGUID()
{
    std::string text;
    if (GUID guid{}; CoCreateGuid(&guid) == 0)
    {
        const uint8_t* const tail = guid.Data4;
        text = FormatText("%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.Data1, guid.Data2,
                          guid.Data3, tail[0], tail[1], tail[2], tail[3], tail[4], tail[5], tail[6], tail[7]);
    }
    else
    {
        LOG_ERROR("newGUID %s", text.c_str());
    }
    LOG_INFO("newGUID %s", text.c_str());
    return text;
}
