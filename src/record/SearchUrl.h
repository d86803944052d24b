#pragma once

#include <optional>
#include <string>
#include <string_view>

// fileSearch://server:port:user:password/text://serial:number:number:startTime:stopTime
struct SearchUrl
{
    std::string user;
    std::string serial;
    std::string startTime;
    std::string stopTime;
};

// None when a field is missing or too long.
std::optional<SearchUrl> ParseSearchUrl(std::string_view text);
