#include "core/Json.h"

#include <json/reader.h>
#include <json/writer.h>

#include <memory>

namespace {
constexpr int kDeepestNesting = 64;
} // namespace

bool ParseJson(std::string_view text, Json::Value& root)
{
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = kDeepestNesting;
    builder["collectComments"] = false;
    builder["allowTrailingCommas"] = false;
    try
    {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        return !text.empty() && reader->parse(text.data(), text.data() + text.size(), &root, nullptr);
    }
    catch (const Json::Exception&)
    {
        return false; // nested too deeply
    }
}

std::string WriteJson(const Json::Value& value)
{
    return Json::FastWriter().write(value);
}

std::string WriteStyledJson(const Json::Value& value)
{
    return Json::StyledWriter().write(value);
}
