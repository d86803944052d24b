// The STUN client (libnatprobe), loaded at run time. No two of its functions may run at once.
#pragma once

#include <annotations.h>

#include <cstddef>
#include <cstdint>

enum StunNatType : int32_t
{
    STUN_NAT_FULL_CONE = 1,
    STUN_NAT_RESTRICTED = 2,
    STUN_NAT_PORT_RESTRICTED = 3,
    STUN_NAT_SYMMETRIC = 4,
    STUN_NAT_OPEN = 5,
    STUN_NAT_NO_ANSWER = 7
};

// The room that Stun_GetNATIP is given.
constexpr size_t STUN_ADDRESS_SIZE = 68;

extern "C" {
// Non-zero on success.
PLATFORM_API int Stun_Init();
PLATFORM_API int Stun_Finit();
// 0 on success, with a StunNatType.
PLATFORM_API int Stun_GetNATType(const char* localIp, const char* firstIp, uint16_t firstPort,
                                 const char* secondIp, uint16_t secondPort, int* natType);
// The public address that the last Stun_GetNATType found; non-zero when there is one.
PLATFORM_API int Stun_GetNATIP(char* address);
}
