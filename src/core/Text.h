// Texts: formatting, fixed fields, numbers and character sets.
#pragma once

#include <annotations.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::string FormatText(const char* format, ...) PRINTF_FORMAT(1, 2);
std::string FormatTextList(const char* format, va_list arguments) PRINTF_FORMAT(1, 0);

inline bool IsEmpty(const char* text)
{
    return !text || !*text;
}

inline const char* TextOrEmpty(const char* text)
{
    return text ? text : "";
}

inline bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != text.npos;
}

// The one way to fill a fixed field: what fits of the text, then NULs to the end. False when it was cut.
bool CopyText(std::span<char> field, std::string_view text);

// What fits of the text and one NUL; the rest of the buffer, which may be the host's, is not touched.
inline void WriteText(std::span<char> buffer, std::string_view text)
{
    CopyText(buffer.first(std::min(buffer.size(), text.size() + 1)), text);
}

// The text in a fixed field, which need not hold a NUL.
inline std::string_view FieldText(std::span<const char> field)
{
    return {field.data(), static_cast<size_t>(std::find(field.begin(), field.end(), '\0') - field.begin())};
}

// The pieces between the separators, empty ones included.
std::vector<std::string_view> Split(std::string_view text, char separator);

// The decimal number that is the whole text.
std::optional<int64_t> ParseInteger(std::string_view text);
// The decimal number that the text begins with, blanks aside; 0 when there is none that an int holds.
int LeadingInteger(std::string_view text);

// Between UTF-8 and the system code page. The text of Utf8ToAnsi is not null; AnsiToUtf8 gives null for a
// null or empty one; the string forms give an empty text for null.
std::unique_ptr<char[]> Utf8ToAnsi(const char* utf8);
std::unique_ptr<char[]> AnsiToUtf8(const char* text);
std::string Utf8ToAnsiString(const char* utf8);
std::string AnsiToUtf8String(const char* text);
