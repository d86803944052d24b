#pragma once

#include "streamformat/Frame.h"

#include <cstring>
#include <string_view>

struct evp_cipher_ctx_st;

namespace streamformat {

// The key of a stream: AES-128 in counter mode over each frame's payload. For one thread at a time.
class Cipher
{
public:
    static constexpr size_t kKeySize = 16;

    // The first kKeySize characters of the text count. An empty text is no key.
    explicit Cipher(std::string_view key = {});

    // The key in a caller's buffer, which need not be terminated if it is full.
    static std::string_view KeyAt(const char* text) { return {text, strnlen(text, kKeySize)}; }

    // A fingerprint by which a wrong key is told from the right one; 0 without a key.
    uint32_t Check() const { return m_check; }

    // Encrypts or decrypts `data`, the payload of `frame`, in place. Needs a key.
    void Apply(const Frame& frame, std::span<uint8_t> data);

private:
    struct Free
    {
        void operator()(evp_cipher_ctx_st* context) const;
    };

    std::unique_ptr<evp_cipher_ctx_st, Free> m_context;
    uint32_t m_check = 0;
};

} // namespace streamformat
