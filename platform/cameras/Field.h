// The texts that cross between a client and its caller.
#pragma once

#include <span>
#include <string>

namespace cameras {
inline std::string TextOf(const char* text)
{
    return text ? text : "";
}

// Writes what fits of the text, and a NUL.
inline void Fill(std::span<char> field, std::string_view text)
{
    field[text.copy(field.data(), field.size() - 1)] = '\0';
}
} // namespace cameras
