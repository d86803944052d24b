// An encrypted block is a fresh nonce, the AES-256-GCM cipher text and its tag. The key is the SHA-256 of the
// key text.
#include <sslmantle.h>

#include <openssl/evp.h>
#include <openssl/md5.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {
using Result = std::optional<std::string>;

constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// Half of INT_MAX leaves room for base64, which turns 3 bytes into 4: 1073741823 bytes become
// 1431655764 characters, still an int.
constexpr size_t kLargestInput = INT_MAX / 2; // OpenSSL counts in int
constexpr size_t kBase64Line = 64;
constexpr size_t kGroupBytes = 3;
constexpr size_t kGroupCharacters = 4;

// Casts const away to suit OpenSSL's parameters. Text that is really const may only go where
// OpenSSL reads.
unsigned char* Bytes(const char* text)
{
    return reinterpret_cast<unsigned char*>(const_cast<char*>(text));
}

// Runs the conversion and hands its result over as a buffer of the caller's.
template <class Conversion>
int Convert(const void* data, size_t length, char** out, size_t* outLength, Conversion conversion)
{
    *out = nullptr;
    *outLength = 0;
    if (length > kLargestInput)
        return -1;
    const Result result = conversion(std::string_view(static_cast<const char*>(data), length));
    // malloc matches the free in ssl_free_buffer. The extra byte is the terminator, which
    // outLength leaves out; with it even an empty result has a buffer.
    if (result)
        *out = static_cast<char*>(malloc(result->size() + 1));
    // Covers a failed conversion and a failed malloc alike, as *out is still null after either.
    if (!*out)
        return -1;
    memcpy(*out, result->c_str(), result->size() + 1);
    *outLength = result->size();
    return 0;
}

// The tag is written when encrypting, and checked when decrypting.
Result RunCipher(bool encrypt, const char* keyText, const char* nonce, std::string_view input, char* tag)
{
    unsigned char key[SHA256_DIGEST_LENGTH];
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> owned(EVP_CIPHER_CTX_new(),
                                                                                &EVP_CIPHER_CTX_free);
    EVP_CIPHER_CTX* const cipher = owned.get();
    std::string output(input.size(), '\0');
    int written = 0;
    // The chain stops at the first failure. The tag has to be set before the final call, which
    // checks it, and can be read only after that call. GCM output is as long as its input, so the
    // final call adds no bytes.
    const bool done = cipher && SHA256(Bytes(keyText), strlen(keyText), key) &&
                      EVP_CipherInit_ex(cipher, EVP_aes_256_gcm(), nullptr, key, Bytes(nonce), encrypt) &&
                      EVP_CipherUpdate(cipher, Bytes(output.data()), &written, Bytes(input.data()),
                                       static_cast<int>(input.size())) &&
                      (encrypt || EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_GCM_SET_TAG, kTagSize, tag)) &&
                      EVP_CipherFinal_ex(cipher, Bytes(output.data()) + written, &written) &&
                      (!encrypt || EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_GCM_GET_TAG, kTagSize, tag));
    // Reached on failure too, since the chain above does not return early.
    OPENSSL_cleanse(key, sizeof(key));
    // Decrypted text whose tag did not match is dropped here.
    return done ? Result(std::move(output)) : std::nullopt;
}

std::string EncodeBase64(std::string_view data)
{
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters. EVP_EncodeBlock also
    // writes a zero, which lands on the string's own terminator.
    std::string text((data.size() + kGroupBytes - 1) / kGroupBytes * kGroupCharacters, '\0');
    EVP_EncodeBlock(Bytes(text.data()), Bytes(data.data()), static_cast<int>(data.size()));
    return text;
}

Result DecodeBase64(std::string_view text)
{
    // If there is nothing but '=', npos + 1 wraps to 0 and no digits are left.
    const std::string_view digits = text.substr(0, text.find_last_not_of('=') + 1);
    const size_t padding = text.size() - digits.size();
    if (text.size() % kGroupCharacters != 0 || padding >= kGroupBytes || digits.find('=') != digits.npos)
        return std::nullopt;

    std::string data(text.size() / kGroupCharacters * kGroupBytes, '\0');
    const int length = EVP_DecodeBlock(Bytes(data.data()), Bytes(text.data()), static_cast<int>(text.size()));
    // EVP_DecodeBlock returns -1 for a bad character, and trims white space at the ends, which
    // makes the count too small. Both are refused.
    if (length != static_cast<int>(data.size()))
        return std::nullopt;
    // Padding is decoded as zero bytes: "QQ==" gives 3 bytes, and cutting 2 leaves "A".
    data.resize(data.size() - padding);
    return data;
}
} // namespace

int ssl_aes_encrypt(const char* key, const void* data, size_t length, char** out, size_t* outLength)
{
    return Convert(data, length, out, outLength, [&](std::string_view plain) -> Result {
        std::string nonce(kNonceSize, '\0');
        std::string tag(kTagSize, '\0');
        // GCM must not use a nonce twice with the same key, so each call draws a new one.
        if (RAND_bytes(Bytes(nonce.data()), kNonceSize) != 1)
            return std::nullopt;
        const Result sealed = RunCipher(true, key, nonce.data(), plain, tag.data());
        return sealed ? Result(nonce + *sealed + tag) : std::nullopt;
    });
}

int ssl_aes_decrypt(const char* key, const void* data, size_t length, char** out, size_t* outLength)
{
    return Convert(data, length, out, outLength, [&](std::string_view block) -> Result {
        // Without this test the length of `sealed` could wrap round. A block of exactly 28 bytes
        // holds an empty text.
        if (block.size() < kNonceSize + kTagSize)
            return std::nullopt;
        std::string tag(block.substr(block.size() - kTagSize));
        // In a block of 38 bytes this is 38 - 12 - 16 = 10 bytes from offset 12, and the tag
        // starts at 22.
        const std::string_view sealed = block.substr(kNonceSize, block.size() - kNonceSize - kTagSize);
        return RunCipher(false, key, block.data(), sealed, tag.data());
    });
}

int ssl_base64_encode(const void* data, size_t length, char** out, size_t* outLength)
{
    return Convert(data, length, out, outLength, [](std::string_view bytes) {
        const std::string text = EncodeBase64(bytes);
        std::string lines;
        // Every line ends in a newline, the last one too: 100 bytes give 136 characters in lines
        // of 64, 64 and 8, so 139 in all.
        for (size_t start = 0; start < text.size(); start += kBase64Line)
            lines.append(text, start, kBase64Line).push_back('\n');
        return lines;
    });
}

int ssl_base64_decode(const void* text, size_t length, char** out, size_t* outLength)
{
    return Convert(text, length, out, outLength, [](std::string_view lines) {
        std::string joined(lines);
        // Line breaks may stand anywhere; other white space stays in and makes the decoding fail.
        std::erase_if(joined, [](char c) { return c == '\n' || c == '\r'; });
        return DecodeBase64(joined);
    });
}

int ssl_base64_encodeEx(const void* data, size_t length, char** out, size_t* outLength)
{
    return Convert(data, length, out, outLength, EncodeBase64);
}

// Takes unbroken text only, as a line break makes it fail.
int ssl_base64_decodeEx(const void* text, size_t length, char** out, size_t* outLength)
{
    return Convert(text, length, out, outLength, DecodeBase64);
}

// `text` needs room for 33 characters: 32 digits and the terminator. It is left alone on failure.
int ssl_md5_digest(const void* data, size_t length, char* text)
{
    unsigned char digest[MD5_DIGEST_LENGTH];
    if (!EVP_Digest(data, length, digest, nullptr, EVP_md5(), nullptr))
        return -1;
    for (const unsigned char byte : digest)
        text += snprintf(text, sizeof("ff"), "%02x", byte);
    return 0;
}

// Releases what Convert has allocated; null is allowed.
void ssl_free_buffer(char* buffer)
{
    free(buffer);
}
