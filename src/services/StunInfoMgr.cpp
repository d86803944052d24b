#include "services/StunInfoMgr.h"

#include "core/Guarded.h"
#include "core/Json.h"
#include "core/LibraryRun.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "units/CorvaUnitMgr.h"
#include "units/NatprobeUnitMgr.h"

#include <algorithm>
#include <set>

namespace {
constexpr int kMaxResolvePasses = 4;
constexpr size_t kStunServersNeeded = 2; // the NAT test compares what two servers see
constexpr const char* kTypeNotKnownYet = "还没获取到客户端的网络类型，先使用流媒体取流";
constexpr const char* kNotForPlayback = "Playback does not require obtaining client type.";

bool HasDuplicateStunServer(const XmlServerLists& servers)
{
    std::set<std::string_view> seen;
    return std::ranges::any_of(servers.stun,
                               [&](const auto& server) { return !seen.insert(server.address).second; });
}

// A name with several addresses can resolve differently on another pass.
int ParseXmlServerInfo(const char* xml, XmlServerLists& servers)
{
    for (int pass = 1;; ++pass)
    {
        const int result = ParseXmlServerLists(xml, servers);
        if (result != 0 || pass == kMaxResolvePasses || !HasDuplicateStunServer(servers))
            return result;
    }
}

UrlStreamKind DecideRoute(int clientNatType, int deviceNatType)
{
    const auto [easier, harder] = std::minmax(clientNatType, deviceNatType);
    const bool known = easier >= STUN_NAT_FULL_CONE && harder <= STUN_NAT_OPEN;
    const bool punchable = easier <= STUN_NAT_RESTRICTED || harder == STUN_NAT_PORT_RESTRICTED;
    LOG_INFO("Client NatType:%d, Device NatType:%d", clientNatType, deviceNatType);
    return known && punchable ? UrlStreamKind::P2P : UrlStreamKind::Relay;
}
} // namespace

CStunInfoMgr& CStunInfoMgr::GetInstance()
{
    return WPX_Immortal<CStunInfoMgr>();
}

int CStunInfoMgr::SetServerInfo(const char* xml)
{
    XmlServerLists servers;
    if (ParseXmlServerInfo(xml, servers) != 0)
        return -1;
    SetServers(servers);

    WPX_Guard guard(&m_startLock);
    if (m_running)
        LOG_INFO("STUN check is already running");
    else
        StartDetection();
    return 0;
}

int CStunInfoMgr::GetClientNatType()
{
    WPX_Guard guard(&m_startLock);
    if (m_running || m_bLoaclInfoGetted)
        return m_clientNatType;

    StartDetection();
    LOG_INFO("%s, m_bLoaclInfoGetted:%d", kTypeNotKnownYet, m_bLoaclInfoGetted.load());
    return kNatTypeUnknown;
}

int CStunInfoMgr::NatprobeGetNATType(int deviceNatType, UrlStreamKind& kind, bool playback)
{
    if (playback)
    {
        LOG_INFO("%s", kNotForPlayback);
        return -1;
    }
    kind = DecideRoute(GetClientNatType(), deviceNatType);
    return 0;
}

int CStunInfoMgr::NatprobeGetNATType(XmlServerInfo& record, UrlStreamKind& kind, bool playback,
                                     bool& detecting)
{
    if (playback)
    {
        LOG_INFO("%s", kNotForPlayback);
        return -1;
    }
    LOG_INFO("Device NatType:%d, Internet_IP:%s, Local_IP:%s", record.deviceNatType,
             record.publicAddress.c_str(), record.lanAddress.c_str());

    WPX_Guard guard(&m_startLock);
    const bool running = m_running;
    detecting = running || !m_bLoaclInfoGetted;
    if (!detecting)
    {
        record.inLan = false;
        kind = record.deviceNatType == 0 ? UrlStreamKind::Direct
                                         : DecideRoute(m_clientNatType, record.deviceNatType);
        return 0;
    }

    if (!running)
    {
        SetServers(record.servers);
        StartDetection();
    }
    LOG_INFO("%s, m_bLoaclInfoGetted:%d", kTypeNotKnownYet, m_bLoaclInfoGetted.load());
    return -1;
}

std::string CStunInfoMgr::GetClientInternetIp() const
{
    WPX_Guard guard(&m_dataLock);
    return m_internetIp;
}

std::string CStunInfoMgr::GetClientLocalIp() const
{
    WPX_Guard guard(&m_dataLock);
    return m_localIp;
}

void CStunInfoMgr::StopDetection()
{
    WPX_Guard guard(&m_startLock);
    m_detectionWaits = false;
    m_stopping = true;
    m_thread.Join();
    m_stopping = false;
}

void CStunInfoMgr::SetServers(const XmlServerLists& servers)
{
    WPX_Guard guard(&m_dataLock);
    m_servers = servers;
}

void CStunInfoMgr::ResumeDetection()
{
    WPX_Guard guard(&m_startLock);
    if (std::exchange(m_detectionWaits, false) && !m_running)
        StartDetection();
}

void CStunInfoMgr::StartDetection()
{
    if (!CLibraryRun::Runs())
    {
        m_detectionWaits = true;
        return;
    }
    // Marked before the thread starts: it clears the mark, and may be done before Start returns.
    m_running = true;
    if (!m_thread.Start("NatDetection", [this] { Task_StartGetLocalInfo(); }))
        m_running = false;
}

void CStunInfoMgr::Task_StartGetLocalInfo()
{
    LOG_INFO("Start query CS Client Internet Info");
    Guarded([&] { StartGetLocalInfo(); });
    m_running = false;
    LOG_INFO("End query CS Client Internet Info");
}

void CStunInfoMgr::StartGetLocalInfo()
{
    m_bLoaclInfoGetted = false;
    const std::vector<AdapterInfo> adapters = GetLocalIp();

    WPX_Guard guard(&m_dataLock);
    const std::vector<XmlServerEntry> stun = m_servers.stun;
    guard.Release();
    if (stun.size() < kStunServersNeeded)
    {
        LOG_ERROR("Not Enough Stun Info");
        return;
    }
    LOG_INFO("stun1:%s_%d, stun2:%s_%d", stun[0].address.c_str(), stun[0].port, stun[1].address.c_str(),
             stun[1].port);

    const auto start = WPX_Clock::now();
    const int result = QueryNatType(adapters, stun[0], stun[1]);
    const auto cost = std::chrono::duration_cast<std::chrono::milliseconds>(WPX_Clock::now() - start);
    if (m_stopping)
        return;
    LOG_INFO("CS Client NetType:%d", m_clientNatType.load());

    if (const auto& configure = CCorvaUnitMgr::GetInstance().GetCorvaAPI().Corva_SetIntConfigInfo)
        configure(CORVA_CONFIG_CLIENT_NAT_TYPE, m_clientNatType);
    QueryInternetIp();
    // Last, so that a host that asks for the address when it gets the report finds it.
    ReportNatType(result, cost);
}

std::vector<AdapterInfo> CStunInfoMgr::GetLocalIp()
{
    std::vector<AdapterInfo> adapters = m_listAdapters();
    for (const AdapterInfo& adapter : adapters)
        LOG_INFO("%s: %d, ip_mask: %s:%s", "Local Network Card", static_cast<int>(adapter.type),
                 adapter.address.c_str(), adapter.mask.c_str());
    std::ranges::stable_sort(adapters, {}, &AdapterInfo::type);

    if (!adapters.empty() && !adapters.front().address.empty())
    {
        WPX_Guard guard(&m_dataLock);
        m_localIp = adapters.front().address;
    }
    return adapters;
}

// Asks from one adapter after the other until one gets an answer, and returns the last query's result.
int CStunInfoMgr::QueryNatType(const std::vector<AdapterInfo>& adapters, const XmlServerEntry& first,
                               const XmlServerEntry& second)
{
    int result = -1;
    for (const AdapterInfo& adapter : adapters)
    {
        if (m_stopping)
            break;
        int natType = m_clientNatType;
        result = CNatprobeUnitMgr::GetInstance().GetNATType(adapter.address.c_str(), first.address.c_str(),
                                                            first.port, second.address.c_str(), second.port,
                                                            &natType);
        m_clientNatType = natType;
        if (result == 0 && natType != STUN_NAT_NO_ANSWER)
        {
            LOG_INFO("CS Client Local_IP:%s_%s", adapter.address.c_str(), adapter.mask.c_str());
            break;
        }
    }
    return result;
}

void CStunInfoMgr::QueryInternetIp()
{
    const std::optional<std::string> address = CNatprobeUnitMgr::GetInstance().GetNATIP();
    if (!address)
        return;

    LOG_INFO("CS Client Internet_IP: %s", address->c_str());
    WPX_Guard guard(&m_dataLock);
    m_internetIp = *address;
    m_bLoaclInfoGetted = true;
}

void CStunInfoMgr::ReportNatType(int result, std::chrono::milliseconds cost)
{
    const int natType = m_clientNatType;
    if (std::exchange(m_reportedNatType, natType) == natType)
        return;

    Json::Value report;
    report["nat_type"] = natType;
    report["error_code"] = result;
    report["cost_time"] = static_cast<int>(cost.count());
    SendHostMessage(0, QV_MSG_NAT_REPORT, QV_ERROR_NONE, WriteJson(report));
}
