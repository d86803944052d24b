#include "core/MaskedUrl.h"

#include "core/Log.h"
#include "core/Text.h"

namespace {
constexpr std::string_view kSchemeEnd = "://";

// "user:password@address/path", where the credentials are optional.
std::string WithoutUserInfo(std::string_view rest)
{
    const size_t at = rest.rfind('@');
    return at == rest.npos ? std::string(rest) : "***" + std::string(rest.substr(at));
}

// "address:port:user:password/scheme://fields"
std::string WithoutTrvPassword(std::string_view rest)
{
    constexpr size_t kPasswordField = 3;
    const size_t innerScheme = rest.rfind(kSchemeEnd);
    const size_t slash = innerScheme == rest.npos ? rest.npos : rest.rfind('/', innerScheme);
    const std::vector<std::string_view> fields = Split(rest.substr(0, slash), ':');
    if (slash == rest.npos || fields.size() != kPasswordField + 1)
        return "***";
    return std::string(rest.substr(0, slash - fields.back().size())) + "***" +
           std::string(rest.substr(slash));
}
} // namespace

std::string MaskedUrl(std::string_view url)
{
    for (const std::string_view scheme : {"http://", "https://", "rtsp://"})
    {
        if (url.starts_with(scheme))
            return std::string(scheme) + WithoutUserInfo(url.substr(scheme.size()));
    }
    if (const std::string_view scheme = "trvs://"; url.starts_with(scheme))
        return std::string(scheme) + WithoutTrvPassword(url.substr(scheme.size()));
    return Masked(url);
}
