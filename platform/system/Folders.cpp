// The environment, the user's folders and free space.
#include <system.h>
#include <wpx.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

std::optional<std::string> GetEnvironmentVariableA(const char* name)
{
    if (const char* value = getenv(name); value && *value)
        return value;
    return std::string_view(name) == "USERPROFILE" ? GetEnvironmentVariableA("HOME") : std::nullopt;
}

std::optional<std::string> SHGetSpecialFolderLocation(SpecialFolder folder)
{
    const bool cache = folder == SpecialFolder::InternetCache;
    fs::path base;
    if (const auto chosen = GetEnvironmentVariableA(cache ? "XDG_CACHE_HOME" : "XDG_STATE_HOME"))
        base = *chosen;
    else if (const auto home = GetEnvironmentVariableA("HOME"))
        base = fs::path(*home) / (cache ? ".cache" : ".local/state");
    else
        return std::nullopt;

    const fs::path own = base / "vantrel";
    std::error_code error;
    if (fs::create_directories(own, error))
        fs::permissions(own, fs::perms::owner_all, error);
    return error ? std::nullopt : std::optional(own.string());
}

std::optional<uint64_t> GetDiskFreeSpaceExA(const std::string& path)
{
    std::error_code error;
    fs::path existing = fs::absolute(WPX_NativePath(path), error);
    while (existing.has_relative_path() && !fs::exists(existing, error))
        existing = existing.parent_path();
    const fs::space_info space = fs::space(existing, error);
    return error ? std::nullopt : std::optional<uint64_t>(space.available);
}
