#include "params/P2PV3Config.h"

#include "core/Json.h"
#include "core/LastError.h"
#include "params/JsonReader.h"

#include <corva.h>
#include <vantrel/errors.h>

#include <span>

namespace {
// The low 8 bits of the signed decimal number that the text begins with, however long that is.
uint8_t LowByte(std::string_view text)
{
    const bool negative = text.starts_with('-');
    uint8_t value = 0;
    for (const char digit : text.substr(negative ? 1 : 0))
    {
        if (digit < '0' || digit > '9')
            break;
        value = static_cast<uint8_t>(value * 10 + (digit - '0'));
    }
    return negative ? static_cast<uint8_t>(-value) : value;
}

// The numbers of a text such as "[1,2,3]". A list whose last number is followed by a comma repeats until the
// key is full.
void ReadKeyData(std::string_view text, std::span<uint8_t> data)
{
    constexpr std::string_view kNumberStart = "-0123456789";
    const size_t first = text.find_first_of(kNumberStart);
    if (first == text.npos)
        return;

    size_t position = first;
    for (uint8_t& byte : data)
    {
        byte = LowByte(text.substr(position));
        const size_t comma = text.find(',', position);
        if (comma == text.npos)
            return;
        position = text.find_first_of(kNumberStart, comma);
        if (position == text.npos)
            position = first;
    }
}
} // namespace

int ParserJsonP2PV3Config(const char* json, P2PV3KeyConfig& config)
{
    Json::Value root;
    if (!ParseJson(json, root))
        return Fail(QV_ERROR_XML_PARSE);
    const CJsonReader document(root);
    const CJsonReader secret(document.Member("secret"));
    if (document.Failed() || secret.Failed())
        return Fail(QV_ERROR_XML_PARSE);

    config = {};
    ReadKeyData(secret.Text("data").value_or(""), config.data);
    config.saltIndex = static_cast<uint8_t>(secret.Integer("saltIndex").value_or(0));
    config.version = static_cast<uint8_t>(secret.Integer("version").value_or(0));
    return 0;
}
