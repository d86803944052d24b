// The LAN check of the device network cache, and the thread that repeats it.
#include "services/DevInfoMgr.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/LibraryRun.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/TimePrint.h"
#include "services/OperationCodeMgr.h"
#include "units/CorvaRecords.h"
#include "units/CorvaUnitMgr.h"

namespace {
constexpr std::chrono::milliseconds kLanCheckTimeout = 500ms;
constexpr auto kSweepInterval = 5min;
constexpr char kCheckCost[] = "check device network status cost";
constexpr size_t kShownOfCheckSecret = 2; // the check's trace line shows less than any other line

// A direct switch moves every session of the device, so the channel that it names is a formality.
constexpr int kSwitchChannel = 1;
} // namespace

bool CDevInfoMgr::JudgeDevDirect(const std::string& clientSession, const ServerAddr& address,
                                 const OperationCodeInfo& code)
{
    const CTimePrint timer("Direct connect status check cost");
    DevBasicInfo answer{};
    if (CCorvaUnitMgr::GetInstance().QueryBasicInfo(clientSession.c_str(), address, code,
                                                    kLanCheckTimeout.count(), &answer) != 0)
    {
        LOG_ERROR("GetCorvaUnitMgr()->QueryBasicInfo get device info error");
        return false;
    }
    if (FieldText(answer.serial) != FieldText(code.serial))
    {
        LOG_ERROR("device serial do not match，not support direct connection!");
        return false;
    }
    LOG_INFO("%s[%s:%d], %s", code.serial, address.ip, address.port, "can  connect device directly!");
    return true;
}

int CDevInfoMgr::CheckDevNetType(const DevNetInfo& device, uint32_t& elapsedMs)
{
    const CTimePrint timer(kCheckCost);
    const std::string& key = device.CacheKey();
    OperationCodeInfo code = MakeOperationCodeInfo(key);
    if (COperationCodeMgr::GetInstance().getOperationCodeAndKey(device.ClientSession, device.CasIp,
                                                                device.CASPort, &code) != 0)
    {
        LOG_ERROR("%s operation code &encrypt key failed,errorCode:%d", key.c_str(), GetSDKLastError());
        return NO_OPERATION_CODE;
    }

    const uint32_t startTick = WPX_GetTimeTick();
    bool inLan = false;
    if (!device.LocalIP.empty() && static_cast<int32_t>(device.LocalCmdPort) > 0)
        inLan =
            JudgeDevDirect(device.ClientSession, MakeServerAddr(device.LocalIP, device.LocalCmdPort), code);
    else
        LOG_TRACE("%s illegal device intranet address", key.c_str());
    LOG_TRACE("%s[%s:%u], operationCode:%s, key:%s, timeout:%d, result:%d", key.c_str(),
              device.LocalIP.c_str(), device.LocalCmdPort,
              Masked(FieldText(code.operationCode), kShownOfCheckSecret).c_str(),
              Masked(FieldText(code.key), kShownOfCheckSecret).c_str(),
              static_cast<int>(kLanCheckTimeout.count()), inLan);
    elapsedMs = WPX_GetTimeTick() - startTick;
    Store(device, inLan);

    if (inLan && !device.bIsLan && !device.bIsUpnp)
    {
        WPX_Guard guard(&m_cacheLock);
        const DeviceSwitchFunc postDeviceSwitch = m_postDeviceSwitch;
        guard.Release();
        if (postDeviceSwitch)
            postDeviceSwitch(key, kSwitchChannel, SwitchType::Direct);
    }
    return inLan ? LAN_NET : UNKNOW_NET;
}

// There is no check for UPnP: the entry just takes the device's new public address.
int CDevInfoMgr::RecheckUpnp(const DevNetInfo& device)
{
    const CTimePrint timer(kCheckCost);
    Store(device, /*inLan=*/false);
    LOG_INFO("Upnp not supported");
    return UNKNOW_NET;
}

void CDevInfoMgr::StartCheck()
{
    WPX_Guard guard(&m_threadLock);
    if (m_hCheckThread.IsJoinable())
        return;
    if (!CLibraryRun::Runs())
    {
        m_checkWaits = true;
        return;
    }
    StartCheckThread();
}

void CDevInfoMgr::ResumeCheck()
{
    WPX_Guard guard(&m_threadLock);
    if (std::exchange(m_checkWaits, false) && !m_hCheckThread.IsJoinable())
        StartCheckThread();
}

void CDevInfoMgr::StartCheckThread()
{
    m_stopEvent.Reset();
    if (m_hCheckThread.Start("DeviceCheck", [this] { DoCheckNetType(); }))
        LOG_INFO("Start Dev network status detection thread...");
    else
        LOG_ERROR("Create check net type thread failed!");
}

void CDevInfoMgr::StopCheck()
{
    WPX_Guard guard(&m_threadLock);
    m_checkWaits = false;
    if (!m_hCheckThread.IsJoinable())
        return;

    m_stopEvent.Set();
    m_hCheckThread.Join();
    LOG_INFO("Stop Dev network status detection thread...");
}

void CDevInfoMgr::DoCheckNetType()
{
    for (auto nextSweep = 0min; !m_stopEvent.Wait(nextSweep); nextSweep = kSweepInterval)
    {
        // A stop between two devices ends the thread at once; a sweep that threw is tried again later.
        if (!Guarded(true, [&] { return Sweep(); }))
            return;
    }
    LOG_INFO("stop network status detection");
}

// Works on copies, so that no lookup waits for a sweep. False when a stop cut it short.
bool CDevInfoMgr::Sweep()
{
    LOG_INFO("Start Do Check Net Type");
    WPX_Guard cacheGuard(&m_cacheLock);
    const DeviceMap known = m_mapDevNetInfo;
    cacheGuard.Release();
    if (!CheckDevices(known))
        return false;

    WPX_Guard registeredGuard(&m_registeredLock);
    const DeviceMap registered = m_mapCheckDevInfo;
    registeredGuard.Release();
    if (!CheckDevices(registered))
        return false;
    LOG_INFO("End Start Do Check Net Type");
    return true;
}

bool CDevInfoMgr::CheckDevices(const DeviceMap& devices)
{
    for (const auto& [key, device] : devices)
    {
        if (m_stopEvent.IsSet())
            return false;
        uint32_t elapsedMs = 0;
        CheckDevNetType(device, elapsedMs);
    }
    return true;
}
