#include <keycurve.h>

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <memory>

namespace {
std::atomic<bool> g_initialised = false;

bool WriteKey(int (*encode)(const EVP_PKEY*, unsigned char**), const EVP_PKEY* key, uint8_t* buffer,
              uint32_t* length)
{
    const int needed = encode(key, nullptr);
    if (needed <= 0 || static_cast<uint32_t>(needed) > *length)
        return false;
    *length = needed;
    return encode(key, &buffer) == needed;
}
} // namespace

int Keycurve_InitLib(int /*options*/)
{
    g_initialised = OPENSSL_init_crypto(0, nullptr) == 1;
    return g_initialised ? 0 : -1;
}

int Keycurve_FiniLib()
{
    return g_initialised.exchange(false) ? 0 : -1;
}

int Keycurve_GeneratePublicAndPrivateKey(uint8_t* publicKey, uint32_t* publicLength, uint8_t* privateKey,
                                         uint32_t* privateLength)
{
    if (!g_initialised)
        return -1;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pair(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    const bool written = pair && WriteKey(&i2d_PUBKEY, pair.get(), publicKey, publicLength) &&
                         WriteKey(&i2d_PrivateKey, pair.get(), privateKey, privateLength);
    return written ? 0 : -1;
}
