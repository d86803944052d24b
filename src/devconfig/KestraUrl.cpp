#include "devconfig/KestraUrl.h"

#include "core/Text.h"
#include "core/TextScanner.h"

namespace {
constexpr size_t kLongestAddress = 127;
constexpr size_t kLongestCredential = 63;
constexpr size_t kLongestPath = 255;
} // namespace

std::string KestraUrl::HttpUrl() const
{
    return FormatText("http://%s:%d%s%s", address.c_str(), port, path.starts_with('/') ? "" : "/",
                      path.c_str());
}

bool IsKestraUrl(std::string_view url)
{
    return url.find("KestraConfig") != url.npos;
}

std::optional<KestraUrl> ParseKestraUrl(std::string_view url)
{
    KestraUrl fields;
    CTextScanner scanner(url);
    scanner.Literal("KestraConfig://")
        .Text(fields.address, kLongestAddress, ':')
        .Number(fields.port, ":")
        .Text(fields.user, kLongestCredential, ':')
        .Text(fields.password, kLongestCredential, ':')
        .Text(fields.serial, KestraUrl::kLongestSerial, ':')
        .Word(fields.path, kLongestPath);
    return scanner.Matched() ? std::optional(fields) : std::nullopt;
}

std::string DeviceIndexCode(std::string_view url)
{
    const std::string_view head = url.substr(0, url.rfind(':'));
    return std::string(head.substr(head.rfind(':') + 1)); // all of it when it has no colon
}
