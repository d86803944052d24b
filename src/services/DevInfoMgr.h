#pragma once

#include "params/DevInfoV17.h"
#include "params/DevNetInfo.h"
#include "params/PlayKinds.h"
#include "services/StunInfoMgr.h"

#include <wpx.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct OperationCodeInfo;
struct ServerAddr;

// Results of CDevInfoMgr::GetDevNetType, on one scale with the NAT types.
constexpr int NO_OPERATION_CODE = -1;
constexpr int UNKNOW_NET = 8;
constexpr int LAN_NET = 10;
constexpr int UPNP_NET = 11;

enum class DirectStatus : int
{
    Unknown = -1,
    NotDirect = 0,
    Lan = 1,
    Upnp = 2,
    P2P = 3, // belongs to the scale; the cache never answers it
};

enum class CachedAnswer : int
{
    NoEntry = 0,
    Yes = 1,
    No = 2,
};

// A device for which a P2P pre-connection was started.
struct PreConnDevice
{
    int32_t MaxChannel = 0; // above 1, the entry stands for every channel
    int32_t Channel = 0;
    std::string Serial;
};

// The device network cache: remembers whether each device answered at its LAN address, and asks again
// when the network seems to have changed, and every five minutes on a thread of its own. A key is a
// record's DevNetInfo::CacheKey. Any thread may use it; its locks are never nested, and none but the
// thread lock is held across a request. The thread runs only while the library runs: a lookup at another
// time answers all the same, and leaves the thread to the next start.
class CDevInfoMgr
{
public:
    using DeviceSwitchFunc = std::function<void(const std::string& serial, int channel, SwitchType type)>;

    static CDevInfoMgr& GetInstance();

    explicit CDevInfoMgr(const CStunInfoMgr& client = CStunInfoMgr::GetInstance()) : m_client(client) {}
    ~CDevInfoMgr();

    // Told, on the checking thread, of a device that has just become directly reachable.
    void SetDeviceSwitchCallBack(DeviceSwitchFunc callback);

    // LAN_NET, UPNP_NET, NO_OPERATION_CODE, or else the record's own NatType. May ask the device.
    int GetDevNetType(const DevNetInfo& device);
    int UpdateDevNetInfo(const std::string& clientSession, const ServerAddr& casServer,
                         const DevAddrInfo& device);

    // Always asks the device. Unknown when no operation code can be had.
    DirectStatus CheckDevSupportDirect(const DevNetInfo& device, uint32_t& elapsedMs);

    // These three answer from the cache alone.
    DirectStatus DevSupportDirect(const std::string& key) const;
    CachedAnswer IsDevLan(const std::string& key) const;
    CachedAnswer IsDevUpnp(const std::string& key) const;

    // A direct open has failed: the next GetDevNetType does not trust the entry.
    void SetDirectFailed(const std::string& key, DirectKind kind);

    // Registers the devices of a "deviceInfoArray" document with the check thread. Returns 0 or
    // QV_ERROR_JSON_PARSE, and sets no last error.
    int CheckAllDeviceNetInfo(const char* json);

    // Forgets one device; for null, stops the check thread and forgets all.
    void ClearDevInfo(const char* key);

    void AddPreConnDevice(const PreConnDevice& device);
    void RemovePreConnDevice(const std::string& serial, int channel);
    bool FindPreConnDevice(const std::string& serial, int channel) const;

    // Waits for the check under way. The next lookup that may ask a device starts the thread again.
    void StopCheck();
    // Starts the check thread that a lookup asked for while the library did not run.
    void ResumeCheck();

    // The LAN check: whether the device with the record's serial answers at this address.
    static bool JudgeDevDirect(const std::string& clientSession, const ServerAddr& address,
                               const OperationCodeInfo& code);

private:
    using DeviceMap = std::map<std::string, DevNetInfo>;

    std::optional<DevNetInfo> Find(const std::string& key) const;
    void Store(DevNetInfo device, bool inLan);
    int CheckDevNetType(const DevNetInfo& device, uint32_t& elapsedMs);
    int RecheckUpnp(const DevNetInfo& device);
    int LookUpNetType(const DevNetInfo& device, const std::string& localIp);
    void AddDevNetInfo(const DevNetInfo& device);
    void ErasePreConnDevice(const std::string& serial, int channel) REQUIRES(m_preConnLock);
    void StartCheck();
    void StartCheckThread() REQUIRES(m_threadLock);
    void DoCheckNetType();
    bool CheckDevices(const DeviceMap& devices);
    bool Sweep();

    const CStunInfoMgr& m_client; // knows this machine's local address

    mutable WPX_Mutex m_cacheLock;
    DeviceMap m_mapDevNetInfo GUARDED_BY(m_cacheLock);
    std::string m_strClientLocalIP GUARDED_BY(m_cacheLock);
    DeviceSwitchFunc m_postDeviceSwitch GUARDED_BY(m_cacheLock);

    WPX_Mutex m_registeredLock;
    DeviceMap m_mapCheckDevInfo GUARDED_BY(m_registeredLock);

    WPX_Mutex m_threadLock; // the check thread never takes it
    WPX_Thread m_hCheckThread GUARDED_BY(m_threadLock);
    bool m_checkWaits GUARDED_BY(m_threadLock) = false; // for the next start of the library
    WPX_Event m_stopEvent;

    mutable WPX_Mutex m_preConnLock;
    std::vector<PreConnDevice> m_listPreConnDevice GUARDED_BY(m_preConnLock);
};
