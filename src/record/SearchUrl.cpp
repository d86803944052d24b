#include "record/SearchUrl.h"

#include "core/TextScanner.h"

namespace {
constexpr size_t kLongestName = 127;
constexpr size_t kLongestTime = 31;
} // namespace

std::optional<SearchUrl> ParseSearchUrl(std::string_view text)
{
    SearchUrl url;
    std::string unusedText;
    int32_t unusedNumber = 0;
    CTextScanner scanner(text);
    scanner.Literal("fileSearch://")
        .Text(unusedText, kLongestName, ':')
        .Number(unusedNumber, ":")
        .Text(url.user, kLongestName, ':')
        .Text(unusedText, kLongestName, '/')
        .Text(unusedText, kLongestName, ':')
        .Literal("//")
        .Text(url.serial, kLongestName, ':')
        .Number(unusedNumber, ":")
        .Number(unusedNumber, ":")
        .Text(url.startTime, kLongestTime, ':')
        .Word(url.stopTime, kLongestTime);
    return scanner.Matched() ? std::optional(url) : std::nullopt;
}
