// The OpenSSL wrapper. Every function returns 0 on success and -1 on failure. A buffer returned through `out`
// has a NUL behind its `outLength` bytes and is released with ssl_free_buffer; a failure leaves it null.
#pragma once

#include <annotations.h>

#include <cstddef>

// The 32 lower-case hexadecimal digits of a digest, and a NUL.
constexpr size_t SSL_MD5_TEXT_SIZE = 33;

extern "C" {
// The key is any text. Decryption fails for another key, and for data that was changed.
PLATFORM_API int ssl_aes_encrypt(const char* key, const void* data, size_t length, char** out,
                                 size_t* outLength);
PLATFORM_API int ssl_aes_decrypt(const char* key, const void* data, size_t length, char** out,
                                 size_t* outLength);

// Base64 in lines of 64 characters.
PLATFORM_API int ssl_base64_encode(const void* data, size_t length, char** out, size_t* outLength);
PLATFORM_API int ssl_base64_decode(const void* text, size_t length, char** out, size_t* outLength);

// Base64 without line breaks.
PLATFORM_API int ssl_base64_encodeEx(const void* data, size_t length, char** out, size_t* outLength);
PLATFORM_API int ssl_base64_decodeEx(const void* text, size_t length, char** out, size_t* outLength);

// `text` has room for SSL_MD5_TEXT_SIZE characters.
PLATFORM_API int ssl_md5_digest(const void* data, size_t length, char* text);

PLATFORM_API void ssl_free_buffer(char* buffer);
}
