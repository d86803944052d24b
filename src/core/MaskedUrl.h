#pragma once

#include <string>
#include <string_view>

// What a log may show of a URL: all but the password when its place is certain, else only the first letters.
std::string MaskedUrl(std::string_view url);
