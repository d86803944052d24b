// Digests, encryption and Base64.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The digest as hexadecimal text; empty on failure.
std::string Md5Text(std::string_view data);
// The MD5 text of the MD5 text, by which a key is recognised.
std::string DoubleMd5Text(std::string_view data);

// Between plain bytes and the Base64 text of their encryption. Empty on failure, as with another key.
std::string AESEncrypt(const std::string& plain, const std::string& key);
std::string AESDecrypt(const std::string& base64Text, const std::string& key);
// The same from the encrypted bytes themselves; none on failure.
std::optional<std::string> AESDecryptBytes(std::string_view encrypted, const std::string& key);

// The OpenSSL wrapper's Base64 without line breaks. Its decoder refuses a text that is not Base64.
std::optional<std::string> Base64EncodeEx(std::string_view data);
std::optional<std::string> Base64DecodeEx(std::string_view text);

// Our own Base64. Its decoder never fails: it drops every character that does not belong.
std::string Base64Encode(std::string_view data);
std::string Base64Decode(std::string_view text);

// The links that can be encrypted with ECDH; a device lists those it supports as "1", "2" and "3".
enum class EcdhLink
{
    Live = 0,
    Playback = 1,
    Talk = 2
};

// Whether the comma-separated capability text of a device names the link.
bool SupportEcdh(std::string_view capabilities, EcdhLink link);
