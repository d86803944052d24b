#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

// Reads the members of one JSON object into the fields of a record. The object must outlive the reader.
//
// There are two families of reading kinds. A typed kind takes a value only when it has the kind's JSON
// type; otherwise the field keeps its value, or takes the stated default. A free kind converts whatever
// it can (absent and null give the empty text or 0), and anything else fails the reader, which then
// reads nothing more.
class CJsonReader
{
public:
    // Null reads as an object without members; any other value that is no object fails the reader.
    explicit CJsonReader(const Json::Value& object);

    bool Failed() const { return m_failed; }

    // The member as it stands; null when it is absent or the reader has failed.
    const Json::Value& Member(const char* key) const;

    // Typed kinds. An integer is a number without fraction or exponent in the signed 32-bit range.
    std::optional<std::string> Text(const char* key) const;
    std::optional<int32_t> Integer(const char* key) const;

    void Text(const char* key, std::string& field) const { field = Text(key).value_or(field); }
    void Text(const char* key, std::string& field, const char* absent) const;
    void Integer(const char* key, int32_t& field) const { field = Integer(key).value_or(field); }
    void Integer(const char* key, int32_t& field, int32_t absent) const;
    void Integer(const char* key, uint32_t& field) const;
    void Boolean(const char* key, bool& field) const;

    // Free kinds. Booleans convert to "true" and "false", or to 1 and 0; a fraction is cut off.
    void FreeText(const char* key, std::string& field);
    void FreeUnsigned(const char* key, uint32_t& field);
    void FreeSigned(const char* key, int32_t& field);

private:
    template <typename Number>
    void FreeNumber(const char* key, Number& field);

    const Json::Value& m_object;
    bool m_failed;
};
