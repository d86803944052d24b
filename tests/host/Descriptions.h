// The JSON texts that a host hands the library, for a simulated camera.
#pragma once

#include "cameras/Control.h"

#include <json/value.h>

#include <string>
#include <string_view>

// The account that the descriptions name.
constexpr const char* kUserName = "alice@example.org";

// Throws for a text that is not JSON.
Json::Value JsonOf(std::string_view text);

// What the host knows a key by: the MD5 text of its MD5 text.
std::string KeyMd5(std::string_view key);

// The account with which an older device leaves the factory, and what stands for its stored password.
constexpr const char* kFactoryPassword = "80716";
constexpr const char* kPasswordMarker = "@@926403318152@@tarmelowx@@";

// The credentials of an older device, in Base64.
std::string Credentials(const std::string& user, const std::string& password);

// Each is a complete description. The members of `changes`, a JSON object, replace or join its own, and a
// null removes one: DeviceJson(camera, R"({"P2PSwitch": 1, "PermanentKey": null})").
//
// Channel 1 of the camera, with its LAN and public addresses and, when it has one, its key. P2P is off.
std::string DeviceJson(const cameras::TestCamera& camera, std::string_view changes = "{}");
std::string ServerJson(std::string_view changes = "{}");
std::string CloudServerJson(std::string_view changes = "{}");
std::string CloudFileJson(const cameras::TestCamera& camera, const cameras::Recording& range,
                          std::string_view changes = "{}");
