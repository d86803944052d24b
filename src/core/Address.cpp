#include "core/Address.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"

#include <wpx.h>

#include <memory>

std::optional<std::string> ResolveIpv4(const char* host)
{
    WPX_ADDRINFO_T* results = nullptr;
    const bool failed = WPX_GetAddressInfo(host, &results) != 0;
    const std::unique_ptr<WPX_ADDRINFO_T, decltype(&WPX_FreeAddressInfo)> owned(results,
                                                                                &WPX_FreeAddressInfo);
    if (failed || !results)
    {
        LOG_ERROR("%s", failed ? "WPX_GetAddressInfo failed!" : "NULL == pAddressInfo!");
        SetSDKLastError(QV_ERROR_RESOLVE);
        return std::nullopt;
    }

    for (const WPX_ADDRINFO_T* result = results; result; result = result->next)
    {
        if (result->address.family != WPX_AF_INET6)
            return WPX_GetAddrString(&result->address);
        LOG_INFO("pAddr IPv6 not supported");
    }
    return "";
}

std::string GetIpAddress(const char* ipOrDomain)
{
    if (IsEmpty(ipOrDomain))
        return {};
    LOG_INFO("szIpOrDomain = [%s]", ipOrDomain);
    const std::optional<std::string> ip = ResolveIpv4(ipOrDomain);
    if (ip)
        LOG_INFO("szIpString:%s", ip->c_str());
    return ip.value_or("");
}
