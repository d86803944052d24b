#include "play/DevPassword.h"

#include "core/Crypto.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/MaskedUrl.h"
#include "core/Text.h"
#include "services/LocalConfig_V17.h"

namespace {
struct DeviceAccount
{
    std::string user;
    std::string serial;
};

// All of a text that has no colon.
std::string PasswordIn(const std::string& credentials)
{
    return credentials.substr(credentials.find(':') + 1);
}

// None for credentials that are not Base64.
std::optional<std::string> GetDevPwdFromAuth(const std::string& auth)
{
    const std::optional<std::string> credentials = Base64DecodeEx(auth);
    return credentials ? std::optional(PasswordIn(*credentials)) : std::nullopt;
}

// Whether it is the marker that asks for the stored password.
bool CheckDefaultPwd(const std::string& password)
{
    return password == GetSettings().defaultPasswordMarker;
}

std::optional<DeviceAccount> GetDevSerialFromUrl(std::string_view url)
{
    constexpr size_t kFewestItems = 3;
    const size_t query = url.find('?');
    const std::vector<std::string_view> items = Split(query == url.npos ? "" : url.substr(query + 1), '&');
    if (items.size() >= kFewestItems)
        return DeviceAccount{std::string(items[items.size() - 2]), std::string(items.back())};
    LOG_ERROR("Parse URL failed. URL：%s", MaskedUrl(url).c_str());
    return std::nullopt;
}
} // namespace

std::optional<std::string> ProDevPwd(const std::string& url, const std::string& auth)
{
    std::optional<std::string> password = GetDevPwdFromAuth(auth);
    if (!password || !CheckDefaultPwd(*password))
        return password;

    const std::optional<DeviceAccount> account = GetDevSerialFromUrl(url);
    if (!account ||
        CLocalConfig_V17::GetInstance().GetLocalPwd_V16(account->serial, account->user, *password) != 0)
        return std::nullopt;
    return password;
}

std::string MakeDevAuth(const std::string& password)
{
    return Base64EncodeEx(GetSettings().defaultDeviceUser + ':' + password).value_or("");
}

bool CheckDevPwd(const std::string& auth)
{
    if (PasswordIn(Base64Decode(auth)) != GetSettings().factoryPassword)
    {
        SetSDKLastError(QV_ERROR_PASSWORD_REFUSED);
        return false;
    }
    LOG_INFO("The device password is the default and matches the input");
    return true;
}

bool SaveDevPwd(const std::string& url, const std::string& password)
{
    const std::optional<DeviceAccount> account = GetDevSerialFromUrl(url);
    if (!account)
        return false;
    if (CLocalConfig_V17::GetInstance().SetLocalPwd_V16(account->serial, account->user, password) == 0)
        return true;
    LOG_ERROR("Save local device password failed. serial:%s", account->serial.c_str());
    return false;
}
