// All JSON is read and written through these.
#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

// False for a text that is not JSON, and for one nested so deeply that it would exhaust a task thread's
// stack. The root may be any value, and JsonCpp throws when a member is asked of one that is not an object.
// Sets no last error.
[[nodiscard]] bool ParseJson(std::string_view text, Json::Value& root);

// One line and a line feed, members sorted by name.
std::string WriteJson(const Json::Value& value);

// Several lines, indented by three spaces.
std::string WriteStyledJson(const Json::Value& value);
