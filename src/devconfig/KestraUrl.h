#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// "KestraConfig://address:port:user:password:serial:path"
struct KestraUrl
{
    static constexpr size_t kLongestSerial = 63;

    std::string address;
    int32_t port = 0;
    std::string user;
    std::string password;
    std::string serial;
    std::string path;

    // Where the device takes its commands.
    std::string HttpUrl() const;
};

// Whether the URL is meant as one, well formed or not.
bool IsKestraUrl(std::string_view url);

// None when a field is missing or too long.
std::optional<KestraUrl> ParseKestraUrl(std::string_view url);

// What the messages and the format records name the device by: the last field but one, which is the serial.
std::string DeviceIndexCode(std::string_view url);
