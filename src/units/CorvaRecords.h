// Fills the records that every request to the cloud access client carries.
#pragma once

#include "core/Text.h"

#include <corva_records.h>

// Keeps what fits of the address, and the low 16 bits of the port.
inline ServerAddr MakeServerAddr(std::string_view ip, uint32_t port)
{
    ServerAddr address{.port = static_cast<uint16_t>(port)};
    CopyText(address.ip, ip);
    return address;
}

// The record with which a device's operation code is asked for.
inline OperationCodeInfo MakeOperationCodeInfo(std::string_view serial)
{
    OperationCodeInfo code{};
    CopyText(code.serial, serial);
    return code;
}
