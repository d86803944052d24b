#include "core/Text.h"

#include <system.h>

#include <charconv>
#include <cstdio>

namespace {
std::unique_ptr<char[]> Recode(const char* text, CodePage from, CodePage to)
{
    const std::string recoded = WideCharToMultiByte(to, MultiByteToWideChar(from, text));
    auto buffer = std::make_unique<char[]>(recoded.size() + 1);
    recoded.copy(buffer.get(), recoded.size());
    return buffer;
}
} // namespace

std::string FormatText(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatTextList(format, arguments);
    va_end(arguments);
    return text;
}

std::string FormatTextList(const char* format, va_list arguments)
{
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);

    std::string text(std::max(length, 0), '\0');
    vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

bool CopyText(std::span<char> field, std::string_view text)
{
    if (field.empty())
        return false;
    const size_t copied = text.copy(field.data(), field.size() - 1);
    std::fill_n(field.data() + copied, field.size() - copied, '\0');
    return copied == text.size();
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (size_t end = text.find(separator); end != text.npos; end = text.find(separator))
    {
        pieces.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    pieces.push_back(text);
    return pieces;
}

std::optional<int64_t> ParseInteger(std::string_view text)
{
    int64_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end ? std::optional(value) : std::nullopt;
}

int LeadingInteger(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(" \t+"), text.size()));
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::unique_ptr<char[]> Utf8ToAnsi(const char* utf8)
{
    return Recode(utf8, CodePage::Utf8, CodePage::System);
}

std::unique_ptr<char[]> AnsiToUtf8(const char* text)
{
    return IsEmpty(text) ? nullptr : Recode(text, CodePage::System, CodePage::Utf8);
}

std::string Utf8ToAnsiString(const char* utf8)
{
    return Utf8ToAnsi(TextOrEmpty(utf8)).get();
}

std::string AnsiToUtf8String(const char* text)
{
    return TextOrEmpty(AnsiToUtf8(text).get());
}
