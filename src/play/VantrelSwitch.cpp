// Moving a preview from the relay to a better route.
#include "play/Vantrel.h"

#include "core/Log.h"
#include "services/DevInfoMgr.h"

namespace {
constexpr auto kAtOnce = 0ms;

SwitchType OnlyIf(bool allowed, SwitchType type)
{
    return allowed ? type : SwitchType::None;
}
} // namespace

void CVantrel::ConfigureSwitches(const PreviewParamV17& task)
{
    const DevInfoV17& device = task.device;
    const bool proxy = (device.IsEncrypt || device.noEncryptViaProxy != 0) && device.useProxyVTDU != 0 &&
                       task.streamType != QV_ROUTE_RELAY_ONLY;
    m_iVTDUSwitchP2P =
        device.P2PSwitch ? SwitchType::PreConnection : OnlyIf(device.OldP2PSwitch == 1, SwitchType::OldP2P);
    m_iVTDUSwitchDir = OnlyIf(device.DirectSwitch == 1, SwitchType::Direct);
    m_iVTDUSwitchProxy = OnlyIf(proxy, SwitchType::Proxy);
    m_iProxyStipSwitch = OnlyIf(device.ProxyStopSwitch == 1, SwitchType::ProxyStop);

    const auto number = [](SwitchType type) { return static_cast<int>(type); };
    LOG_INFO("VTDUSwitchP2P:%d VTDUSwitchDir:%d VTDUSwitchProxy:%d ProxyStipSwitch:%d",
             number(m_iVTDUSwitchP2P), number(m_iVTDUSwitchDir), number(m_iVTDUSwitchProxy),
             number(m_iProxyStipSwitch));
}

// A play has started: asks for each switch that is configured and could work now.
void CVantrel::RequestSwitches(const PreviewParamV17& task)
{
    if (task.businessType != BusinessType::Preview && task.businessType != BusinessType::P2PDownload)
        return;
    m_SwitchDriver.Allow(task);
    const DevInfoV17& device = task.device;

    const DirectStatus direct = CDevInfoMgr::GetInstance().DevSupportDirect(DeviceKey(device));
    if (direct == DirectStatus::Lan || direct == DirectStatus::Upnp)
        SwitchTaskList_Add(m_iVTDUSwitchDir, kAtOnce);

    const SwitchType p2p = m_iVTDUSwitchP2P;
    if (p2p == SwitchType::OldP2P || IsPreConnectionSucceed(DeviceKey(device), device.Channel))
        SwitchTaskList_Add(p2p, kAtOnce);

    if (m_iVTDUSwitchProxy == SwitchType::Proxy && m_StreamTrans.ISProxySwichStream())
        SwitchTaskList_Add(SwitchType::Proxy, CSwitchDriver::kRequestDelay);
}

bool CVantrel::IsVTDUTransmitting(bool noProxy) const
{
    const BusinessType type = m_iBusinessType;
    const bool streaming = m_StreamTrans.IsGetStreaming();
    const StreamMethod method = m_StreamTrans.GetViaStreamer();
    LOG_INFO("Session: %d, PlayType:%d, Playing:%d, Version:%d", m_iPlayID, static_cast<int>(type), streaming,
             static_cast<int>(method));
    if (type != BusinessType::Preview || !streaming)
        return false;
    if (method == StreamMethod::Proxy)
        return !noProxy && m_iProxyStipSwitch != SwitchType::ProxyStop;
    return method == StreamMethod::Relay;
}

bool CVantrel::IsVTDUTransmittingForSerial(const std::string& serial)
{
    const auto preview = PreviewParam();
    return preview && preview->device.Serial == serial && IsVTDUTransmitting(/*noProxy=*/false);
}

bool CVantrel::IsSameDevice(const std::string& serial, int channel, bool preConnected)
{
    if (!preConnected)
        return false;
    const auto link = m_PreConnection.Param();
    if (link && link->device.Serial == serial && static_cast<int>(link->device.Channel) != channel)
        return true;
    const auto preview = PreviewParam();
    return preview && preview->device.Serial == serial;
}

void CVantrel::CreateSwitchTask(const std::string& serial, SwitchType type)
{
    if (const auto preview = PreviewParam(); preview && preview->device.Serial == serial)
        SwitchTaskList_Add(type, CSwitchDriver::kRequestDelay);
}

// A preview only ever moves to P2P, and by the kind that is configured when its request is served.
void CVantrel::SwitchTaskList_Add(SwitchType type, std::chrono::milliseconds delay)
{
    if (type == SwitchType::PreConnection || type == SwitchType::OldP2P)
        m_SwitchDriver.Request(delay);
}

CSwitchDriver::Session CVantrel::SwitchDriverHooks()
{
    return {.plan = std::bind_front(&CVantrel::PlanSwitch, this),
            .report = std::bind_front(&CVantrel::SetPlaySwitchEvent, this),
            .rebuildPreConnection = [this] { m_PreConnection.ReBuildP2PPreConnection(); },
            .sideStream = {&RecvSwitchDataCallBack, this}};
}

std::optional<CSwitchDriver::Plan> CVantrel::PlanSwitch(const PreviewParamV17& play) const
{
    if (m_bForceVtdu && !m_bFastStream)
    {
        LOG_INFO("Device is forced to use stream media, no switch");
        return std::nullopt;
    }

    // The session's own pre-connection counts even for another channel, but not for another device.
    const auto own = m_PreConnection.Param();
    const DevInfoV17& linked = own && own->device.Serial == play.device.Serial ? own->device : play.device;
    const CSwitchDriver::Plan plan{m_iVTDUSwitchP2P, DeviceKey(linked), static_cast<int>(linked.Channel)};

    const bool possible = plan.type == SwitchType::PreConnection
                              ? CanSwitchToPreConnection(plan)
                              : plan.type == SwitchType::OldP2P && IsVTDUTransmitting(/*noProxy=*/false);
    return possible ? std::optional(plan) : std::nullopt;
}

bool CVantrel::CanSwitchToPreConnection(const CSwitchDriver::Plan& plan) const
{
    return IsPreConnectionSucceed(plan.serial, plan.channel) && IsVTDUTransmitting(/*noProxy=*/false);
}
