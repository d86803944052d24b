#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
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

    // For a fault that the caller has found, in a member's own members for example.
    void SetFailed() { m_failed = true; }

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
    void FreeText(const char* key, std::string& field) { field = FreeText(key); }
    std::string FreeText(const char* key);
    void FreeUnsigned(const char* key, uint32_t& field);
    void FreeSigned(const char* key, int32_t& field);

private:
    template <typename Number>
    void FreeNumber(const char* key, Number& field);

    const Json::Value& m_object;
    bool m_failed;
};

// What a parser logs for a text that is no JSON object, and for a value that a free kind cannot convert.
struct RecordFaultTexts
{
    const char* notParsed;
    const char* notConverted;
};

inline constexpr RecordFaultTexts kDeviceFaults{"解析设备信息失败", "捕获异常：解析设备信息出错"};
inline constexpr RecordFaultTexts kServerFaults{"解析服务器信息失败", "捕获异常：解析服务器信息出错"};

// Parses a text that must be a JSON object, and has `read` take its members. 0, or -1 with
// QV_ERROR_JSON_PARSE. The text may hold secrets, so it is never logged.
int ReadJsonRecord(const char* json, const RecordFaultTexts& faults,
                   const std::function<void(CJsonReader&)>& read);
