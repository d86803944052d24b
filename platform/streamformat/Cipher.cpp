/*
 * Runs AES-128 in counter mode over frame payloads. The constructor sets the key once in a context
 * and derives the check value from it; Apply then gives that context a new counter for each frame.
 * Counter mode XORs a key stream into the data, so the same call encrypts and decrypts, and the
 * length does not change.
 */
#include "streamformat/Cipher.h"

#include "streamformat/Layout.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace streamformat {
namespace {

using Block = std::array<uint8_t, 16>;

void Encrypt(EVP_CIPHER_CTX* context, const Block& counter, std::span<uint8_t> data)
{
    int written = 0;
    // The null arguments keep the algorithm and key already set; only the counter is replaced.
    if (EVP_EncryptInit_ex(context, nullptr, nullptr, nullptr, counter.data()) != 1 ||
        EVP_EncryptUpdate(context, data.data(), &written, data.data(), static_cast<int>(data.size())) != 1)
        throw std::runtime_error("AES failed");
}

} // namespace

void Cipher::Free::operator()(EVP_CIPHER_CTX* context) const
{
    EVP_CIPHER_CTX_free(context);
}

Cipher::Cipher(std::string_view key)
{
    if (key.empty())
        return;

    // A short key is filled up with zeros, and copy takes 16 characters at most.
    std::array<char, kKeySize> padded{};
    key.copy(padded.data(), padded.size());
    m_context.reset(EVP_CIPHER_CTX_new());
    if (!m_context || EVP_EncryptInit_ex(m_context.get(), EVP_aes_128_ctr(), nullptr,
                                         reinterpret_cast<const uint8_t*>(padded.data()), nullptr) != 1)
        throw std::runtime_error("AES is not available");

    // The key stream of a counter that no frame uses.
    Block counter;
    counter.fill(UINT8_MAX);
    std::array<uint8_t, sizeof m_check> fingerprint{};
    Encrypt(m_context.get(), counter, fingerprint);
    // The lowest bit is always set, so the check of a key is never 0, which stands for no key.
    m_check = static_cast<uint32_t>(layout::ReadBigEndian(fingerprint) & layout::kKeyCheckMask) | 1U;
}

void Cipher::Apply(const Frame& frame, std::span<uint8_t> data)
{
    // The frame's label makes the counter unique in its stream; the last four bytes count the blocks.
    const layout::Label label = layout::MakeLabel(frame, 0);
    Block counter{};
    std::copy_n(label.begin(), layout::kLabelIdentitySize, counter.begin());
    Encrypt(m_context.get(), counter, data);
}

} // namespace streamformat
