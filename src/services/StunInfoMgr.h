#pragma once

#include "params/UrlPlayTask.h"
#include "params/XmlServerInfo.h"

#include <system.h>
#include <wpx.h>

#include <atomic>
#include <string>
#include <vector>

// Finds out which kind of NAT the client is behind and what its addresses are, and decides from the NAT
// types of both ends whether P2P is worth trying. The detection runs on a thread of its own, one at a
// time, and only while the library runs; one that is asked for at another time waits for the next start.
// No caller ever waits for it. Any thread may use the rest.
class CStunInfoMgr
{
public:
    // What GetClientNatType answers while no detection has succeeded.
    static constexpr int kNatTypeUnknown = -1;

    using AdapterLister = std::vector<AdapterInfo> (*)();

    static CStunInfoMgr& GetInstance();

    explicit CStunInfoMgr(AdapterLister listAdapters = &GetAdaptersInfo) : m_listAdapters(listAdapters) {}
    ~CStunInfoMgr() { StopDetection(); }

    // Takes the STUN and relay servers from a "ServerInfo" document and starts a detection. 0, or -1 with
    // the last error set.
    int SetServerInfo(const char* xml);

    // The client's NAT type. While none is known and no detection runs, starts one.
    int GetClientNatType();

    // The type that the last detection found, 0 before the first; starts nothing.
    int DetectedNatType() const { return m_clientNatType; }

    // The decision for the stream strategies: P2P or Relay, and 0. For a playback -1, with `kind` untouched.
    int NatprobeGetNATType(int deviceNatType, UrlStreamKind& kind, bool playback);

    // The decision for the URL road: as above, but Direct for a device without a NAT type. While the
    // client's type is unknown it sets `detecting` and returns -1, and detects with the record's servers.
    int NatprobeGetNATType(XmlServerInfo& record, UrlStreamKind& kind, bool playback, bool& detecting);

    // Empty until they are found.
    std::string GetClientInternetIp() const;
    std::string GetClientLocalIp() const;

    // Ends a running detection after the query under way, and waits for that. The results stay, and so do
    // the servers, but not a detection that waits for the next start.
    void StopDetection();
    // Starts the detection that was asked for while the library did not run.
    void ResumeDetection();

private:
    void SetServers(const XmlServerLists& servers);
    void StartDetection() REQUIRES(m_startLock);
    void Task_StartGetLocalInfo();
    void StartGetLocalInfo();
    std::vector<AdapterInfo> GetLocalIp();
    int QueryNatType(const std::vector<AdapterInfo>& adapters, const XmlServerEntry& first,
                     const XmlServerEntry& second);
    void QueryInternetIp();
    void ReportNatType(int result, std::chrono::milliseconds cost);

    const AdapterLister m_listAdapters;

    // Taken before m_dataLock. The detection thread never takes it.
    WPX_Mutex m_startLock;
    WPX_Thread m_thread GUARDED_BY(m_startLock);
    bool m_detectionWaits GUARDED_BY(m_startLock) = false;

    std::atomic<bool> m_running = false;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_bLoaclInfoGetted = false;
    std::atomic<int> m_clientNatType = 0;
    int m_reportedNatType = kNatTypeUnknown; // the detection thread's own

    mutable WPX_Mutex m_dataLock;
    XmlServerLists m_servers GUARDED_BY(m_dataLock);
    std::string m_internetIp GUARDED_BY(m_dataLock);
    std::string m_localIp GUARDED_BY(m_dataLock);
};
