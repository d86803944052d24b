// The ECDH key library. Every function returns 0 on success and -1 on failure.
#pragma once

#include <annotations.h>

#include <cstdint>

constexpr uint32_t KEYCURVE_PUBLIC_KEY_SIZE = 91;
constexpr uint32_t KEYCURVE_PRIVATE_KEY_CAPACITY = 128;

extern "C" {
PLATFORM_API int Keycurve_InitLib(int options);
PLATFORM_API int Keycurve_FiniLib();

// Makes a new P-256 pair, in DER. Each length goes in as the capacity and comes back as the bytes written.
// Fails unless the library is initialised.
PLATFORM_API int Keycurve_GeneratePublicAndPrivateKey(uint8_t* publicKey, uint32_t* publicLength,
                                                      uint8_t* privateKey, uint32_t* privateLength);
}
