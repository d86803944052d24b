#include <system.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include <memory>

namespace {
std::string AddressText(const sockaddr* address)
{
    char text[INET_ADDRSTRLEN] = {};
    if (address)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof(text));
    return text;
}

AdapterType TypeOf(const ifaddrs& adapter)
{
    if (adapter.ifa_flags & IFF_POINTOPOINT)
        return AdapterType::PointToPoint;
    const std::string marker = std::string("/sys/class/net/") + adapter.ifa_name + "/wireless";
    return access(marker.c_str(), F_OK) == 0 ? AdapterType::Wireless : AdapterType::Ethernet;
}
} // namespace

std::vector<AdapterInfo> GetAdaptersInfo()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owned(list, &freeifaddrs);

    std::vector<AdapterInfo> addresses;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        const bool usable = (entry->ifa_flags & IFF_UP) && !(entry->ifa_flags & IFF_LOOPBACK);
        if (usable && entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET)
            addresses.push_back(
                {AddressText(entry->ifa_addr), AddressText(entry->ifa_netmask), TypeOf(*entry)});
    }
    return addresses;
}
