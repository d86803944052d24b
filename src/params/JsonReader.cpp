#include "params/JsonReader.h"

#include "core/Json.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"

#include <vantrel/errors.h>

#include <limits>

CJsonReader::CJsonReader(const Json::Value& object)
    : m_object(object), m_failed(!object.isObject() && !object.isNull())
{}

const Json::Value& CJsonReader::Member(const char* key) const
{
    return m_failed ? Json::Value::nullSingleton() : m_object[key];
}

std::optional<std::string> CJsonReader::Text(const char* key) const
{
    const Json::Value& value = Member(key);
    return value.isString() ? std::optional(value.asString()) : std::nullopt;
}

std::optional<int32_t> CJsonReader::Integer(const char* key) const
{
    // isInt() alone would take 2.0 as well.
    const Json::Value& value = Member(key);
    return value.type() != Json::realValue && value.isInt() ? std::optional(value.asInt()) : std::nullopt;
}

void CJsonReader::Text(const char* key, std::string& field, const char* absent) const
{
    field = Text(key).value_or(absent);
}

void CJsonReader::Integer(const char* key, int32_t& field, int32_t absent) const
{
    field = Integer(key).value_or(absent);
}

void CJsonReader::Integer(const char* key, uint32_t& field) const
{
    if (const auto value = Integer(key))
        field = static_cast<uint32_t>(*value);
}

void CJsonReader::Boolean(const char* key, bool& field) const
{
    if (const Json::Value& value = Member(key); value.isBool())
        field = value.asBool();
}

std::string CJsonReader::FreeText(const char* key)
{
    const Json::Value& value = Member(key);
    if (value.isString() || value.isNull() || value.isBool())
        return value.asString();
    m_failed = true;
    return {};
}

template <typename Number>
void CJsonReader::FreeNumber(const char* key, Number& field)
{
    const Json::Value& value = Member(key);
    if (value.isNumeric() || value.isNull() || value.isBool())
    {
        const double number = value.asDouble();
        if (number >= std::numeric_limits<Number>::min() && number <= std::numeric_limits<Number>::max())
        {
            field = static_cast<Number>(number);
            return;
        }
    }
    m_failed = true;
}

void CJsonReader::FreeUnsigned(const char* key, uint32_t& field)
{
    FreeNumber(key, field);
}

void CJsonReader::FreeSigned(const char* key, int32_t& field)
{
    FreeNumber(key, field);
}

int ReadJsonRecord(const char* json, const RecordFaultTexts& faults,
                   const std::function<void(CJsonReader&)>& read)
{
    Json::Value root;
    if (!ParseJson(TextOrEmpty(json), root) || !root.isObject())
    {
        LOG_ERROR("%s", faults.notParsed);
        return Fail(QV_ERROR_JSON_PARSE);
    }

    CJsonReader reader(root);
    read(reader);
    if (reader.Failed())
    {
        LOG_ERROR("%s", faults.notConverted);
        return Fail(QV_ERROR_JSON_PARSE);
    }
    return 0;
}
