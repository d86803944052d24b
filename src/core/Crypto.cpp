#include "core/Crypto.h"

#include "core/Log.h"
#include "core/Text.h"

#include <sslmantle.h>

#include <algorithm>
#include <memory>

namespace {
constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kBase64Padding = '=';
constexpr size_t kGroupBytes = 3;
constexpr size_t kGroupDigits = 4;
constexpr size_t kByteBits = 8;
constexpr size_t kDigitBits = 6;

// Calls a function of the OpenSSL wrapper, and takes over the buffer that it returns.
template <class Function, class... Key>
std::optional<std::string> CallWrapper(Function function, std::string_view input, Key... key)
{
    char* output = nullptr;
    size_t length = 0;
    const int result = function(key..., input.data(), input.size(), &output, &length);
    const std::unique_ptr<char, decltype(&ssl_free_buffer)> owned(output, &ssl_free_buffer);
    return result == 0 ? std::optional(std::string(output, length)) : std::nullopt;
}
} // namespace

std::string Md5Text(std::string_view data)
{
    char text[SSL_MD5_TEXT_SIZE] = {};
    return ssl_md5_digest(data.data(), data.size(), text) < 0 ? "" : text;
}

std::string DoubleMd5Text(std::string_view data)
{
    const std::string once = Md5Text(data);
    return once.empty() ? once : Md5Text(once);
}

std::string AESEncrypt(const std::string& plain, const std::string& key)
{
    const auto encrypted = CallWrapper(ssl_aes_encrypt, plain, key.c_str());
    const auto text = encrypted ? CallWrapper(ssl_base64_encode, *encrypted) : std::nullopt;
    if (!text)
        LOG_INFO("存储密钥保存加密失败");
    return text.value_or("");
}

std::string AESDecrypt(const std::string& base64Text, const std::string& key)
{
    const auto encrypted = CallWrapper(ssl_base64_decode, base64Text);
    const auto plain = encrypted ? AESDecryptBytes(*encrypted, key) : std::nullopt;
    if (!plain)
        LOG_INFO("Failed to decrypt storage key");
    return plain.value_or("");
}

std::optional<std::string> AESDecryptBytes(std::string_view encrypted, const std::string& key)
{
    return CallWrapper(ssl_aes_decrypt, encrypted, key.c_str());
}

std::optional<std::string> Base64EncodeEx(std::string_view data)
{
    return CallWrapper(ssl_base64_encodeEx, data);
}

std::optional<std::string> Base64DecodeEx(std::string_view text)
{
    return CallWrapper(ssl_base64_decodeEx, text);
}

std::string Base64Encode(std::string_view data)
{
    std::string text;
    for (size_t start = 0; start < data.size(); start += kGroupBytes)
    {
        const std::string_view group = data.substr(start, kGroupBytes);
        uint32_t bits = 0;
        for (size_t i = 0; i < kGroupBytes; ++i)
            bits = bits << kByteBits | (i < group.size() ? static_cast<uint8_t>(group[i]) : 0);
        for (size_t i = 0; i < kGroupDigits; ++i)
        {
            const size_t digit = (bits >> kDigitBits * (kGroupDigits - 1 - i)) % kBase64Alphabet.size();
            text += i <= group.size() ? kBase64Alphabet[digit] : kBase64Padding;
        }
    }
    return text;
}

std::string Base64Decode(std::string_view text)
{
    std::string digits(text);
    std::erase_if(digits,
                  [](char c) { return c != kBase64Padding && kBase64Alphabet.find(c) == std::string::npos; });
    while (digits.size() % kGroupDigits != 0)
        digits += kBase64Alphabet.front();

    std::string data;
    for (size_t start = 0; start < digits.size(); start += kGroupDigits)
    {
        const std::string_view group = std::string_view(digits).substr(start, kGroupDigits);
        uint32_t bits = 0;
        for (const char digit : group)
            bits = bits << kDigitBits | (digit == kBase64Padding ? 0 : kBase64Alphabet.find(digit));
        for (size_t i = 0; i < kGroupBytes; ++i)
        {
            if (i == 0 || group[i + 1] != kBase64Padding)
                data += static_cast<char>(bits >> kByteBits * (kGroupBytes - 1 - i));
        }
    }
    return data;
}

bool SupportEcdh(std::string_view capabilities, EcdhLink link)
{
    if (capabilities.find_first_not_of(',') == capabilities.npos)
        return false;
    const std::string wanted = std::to_string(static_cast<int>(link) + 1);
    const std::vector<std::string_view> pieces = Split(capabilities, ',');
    const bool found = std::find(pieces.begin(), pieces.end(), wanted) != pieces.end();
    LOG_INFO("SupportEcdh. Ext:%s, flag:%s, found:%d", std::string(capabilities).c_str(), wanted.c_str(),
             found);
    return found;
}
