// The cache itself, and the list of pre-connected devices. The checks are in DevInfoMgrCheck.cpp.
#include "services/DevInfoMgr.h"

#include "core/Log.h"
#include "core/TimePrint.h"

#include <algorithm>

namespace {
CachedAnswer AnswerOf(const std::optional<DevNetInfo>& entry, bool DevNetInfo::*flag)
{
    if (!entry)
        return CachedAnswer::NoEntry;
    return *entry.*flag ? CachedAnswer::Yes : CachedAnswer::No;
}
} // namespace

CDevInfoMgr& CDevInfoMgr::GetInstance()
{
    return WPX_Immortal<CDevInfoMgr>();
}

CDevInfoMgr::~CDevInfoMgr()
{
    LOG_INFO("CDevInfoMgr::~CDevInfoMgr()");
    StopCheck();
}

void CDevInfoMgr::SetDeviceSwitchCallBack(DeviceSwitchFunc callback)
{
    WPX_Guard guard(&m_cacheLock);
    m_postDeviceSwitch = std::move(callback);
}

int CDevInfoMgr::GetDevNetType(const DevNetInfo& device)
{
    const std::string localIp = m_client.GetClientLocalIp();
    int netType = LookUpNetType(device, localIp);
    if (netType == UNKNOW_NET)
        netType = static_cast<int>(device.NatType);

    {
        WPX_Guard guard(&m_cacheLock);
        LOG_INFO("%s NetType:%d, last local IP:%s, local IP:%s", device.CacheKey().c_str(), netType,
                 m_strClientLocalIP.c_str(), localIp.c_str());
        if (!localIp.empty() && netType != NO_OPERATION_CODE)
            m_strClientLocalIP = localIp;
    }
    StartCheck();
    return netType;
}

// A check costs up to half a second, so the entry is trusted for as long as nothing speaks against it.
int CDevInfoMgr::LookUpNetType(const DevNetInfo& device, const std::string& localIp)
{
    const char* key = device.CacheKey().c_str();
    uint32_t elapsedMs = 0;
    const std::optional<DevNetInfo> entry = Find(device.CacheKey());
    if (!entry)
    {
        LOG_INFO("%s map does not exist, detecting", key);
        return CheckDevNetType(device, elapsedMs);
    }

    WPX_Guard guard(&m_cacheLock);
    const bool clientMoved = !m_strClientLocalIP.empty() && !localIp.empty() && m_strClientLocalIP != localIp;
    guard.Release();
    if (clientMoved || entry->bLanFailed || entry->LocalIP != device.LocalIP ||
        entry->LocalCmdPort != device.LocalCmdPort)
    {
        LOG_INFO("%s Internal network environment changed, detecting, bLanChange:%d", key, entry->bLanFailed);
        return CheckDevNetType(device, elapsedMs);
    }

    if (entry->bIsLan)
    {
        LOG_INFO("%s Intranet device no check, direct", key);
        return LAN_NET;
    }
    if (device.NatType != 0)
    {
        LOG_INFO("%s Not in LAN and UPNP failed , no check, forwarding", key);
        return UNKNOW_NET;
    }
    if (entry->bUpnpFailed || entry->NatType != 0 || entry->NatIp != device.NatIp ||
        entry->NatCmdPort != device.NatCmdPort)
    {
        LOG_INFO("%s-upnp status changed, bUpnpChange:%d", key, entry->bUpnpFailed);
        return RecheckUpnp(device);
    }
    LOG_INFO("%s Network environment unchanged, using cached data from map", key);
    return entry->bIsUpnp ? UPNP_NET : UNKNOW_NET;
}

int CDevInfoMgr::UpdateDevNetInfo(const std::string& clientSession, const ServerAddr& casServer,
                                  const DevAddrInfo& device)
{
    return GetDevNetType(MakeDevNetInfo(clientSession, casServer, device));
}

DirectStatus CDevInfoMgr::CheckDevSupportDirect(const DevNetInfo& device, uint32_t& elapsedMs)
{
    const CTimePrint timer("Judging device direct connection capability");
    const char* key = device.CacheKey().c_str();
    elapsedMs = 0;
    const int netType = CheckDevNetType(device, elapsedMs);
    StartCheck();

    switch (netType)
    {
    case NO_OPERATION_CODE:
        LOG_ERROR("%s Failed to obtain operation code", key);
        return DirectStatus::Unknown;
    case LAN_NET:
        LOG_INFO("%s LAN device, direct stream access supported", key);
        return DirectStatus::Lan;
    case UPNP_NET:
        LOG_INFO("%s UPNP successful, direct stream access supported", key);
        return DirectStatus::Upnp;
    default:
        LOG_INFO("%s UPNP failed and not in same LAN network", key);
        return DirectStatus::NotDirect;
    }
}

DirectStatus CDevInfoMgr::DevSupportDirect(const std::string& key) const
{
    const std::optional<DevNetInfo> entry = Find(key);
    if (!entry)
    {
        LOG_INFO("%s No cached direct connection info for device, marked as unsupported", key.c_str());
        return DirectStatus::Unknown;
    }

    DirectStatus status = DirectStatus::NotDirect;
    if (entry->bIsLan)
        status = DirectStatus::Lan;
    else if (entry->bIsUpnp)
        status = DirectStatus::Upnp;
    LOG_INFO("%s direct status:%d, NatType:%u", key.c_str(), static_cast<int>(status), entry->NatType);
    return status;
}

CachedAnswer CDevInfoMgr::IsDevLan(const std::string& key) const
{
    return AnswerOf(Find(key), &DevNetInfo::bIsLan);
}

CachedAnswer CDevInfoMgr::IsDevUpnp(const std::string& key) const
{
    return AnswerOf(Find(key), &DevNetInfo::bIsUpnp);
}

void CDevInfoMgr::SetDirectFailed(const std::string& key, DirectKind kind)
{
    WPX_Guard guard(&m_cacheLock);
    if (const auto entry = m_mapDevNetInfo.find(key); entry != m_mapDevNetInfo.end())
        (kind == DirectKind::Lan ? entry->second.bLanFailed : entry->second.bUpnpFailed) = true;
}

int CDevInfoMgr::CheckAllDeviceNetInfo(const char* json)
{
    LOG_INFO("CheckAllDeviceNetInfo");
    std::vector<DevNetInfo> devices;
    const int result = ParserJsonDeviceNetInfos(json, devices);
    for (const DevNetInfo& device : devices)
        AddDevNetInfo(device);
    // Only now, or the first sweep would miss the later devices for five minutes.
    if (!devices.empty())
        StartCheck();
    return result;
}

void CDevInfoMgr::AddDevNetInfo(const DevNetInfo& device)
{
    WPX_Guard guard(&m_registeredLock);
    m_mapCheckDevInfo.try_emplace(device.DevSerial, device);
}

void CDevInfoMgr::ClearDevInfo(const char* key)
{
    const auto forget = [key](DeviceMap& devices) {
        if (key)
            devices.erase(key);
        else
            devices.clear();
    };

    if (!key)
        StopCheck();
    {
        WPX_Guard guard(&m_cacheLock);
        forget(m_mapDevNetInfo);
    }
    WPX_Guard guard(&m_registeredLock);
    forget(m_mapCheckDevInfo);
}

std::optional<DevNetInfo> CDevInfoMgr::Find(const std::string& key) const
{
    WPX_Guard guard(&m_cacheLock);
    const auto entry = m_mapDevNetInfo.find(key);
    return entry == m_mapDevNetInfo.end() ? std::nullopt : std::optional(entry->second);
}

void CDevInfoMgr::Store(DevNetInfo device, bool inLan)
{
    device.bIsLan = inLan;
    device.bIsUpnp = device.bLanFailed = device.bUpnpFailed = false;
    WPX_Guard guard(&m_cacheLock);
    m_mapDevNetInfo.insert_or_assign(device.CacheKey(), device);
}

void CDevInfoMgr::AddPreConnDevice(const PreConnDevice& device)
{
    WPX_Guard guard(&m_preConnLock);
    ErasePreConnDevice(device.Serial, device.Channel);
    m_listPreConnDevice.push_back(device);
}

void CDevInfoMgr::RemovePreConnDevice(const std::string& serial, int channel)
{
    WPX_Guard guard(&m_preConnLock);
    ErasePreConnDevice(serial, channel);
}

void CDevInfoMgr::ErasePreConnDevice(const std::string& serial, int channel)
{
    std::erase_if(m_listPreConnDevice, [&](const PreConnDevice& entry) {
        return entry.Serial == serial && entry.Channel == channel;
    });
}

bool CDevInfoMgr::FindPreConnDevice(const std::string& serial, int channel) const
{
    WPX_Guard guard(&m_preConnLock);
    return std::ranges::any_of(m_listPreConnDevice, [&](const PreConnDevice& entry) {
        return entry.Serial == serial && (entry.MaxChannel > 1 || entry.Channel == channel);
    });
}
