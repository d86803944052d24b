// Moving a preview from the relay to a better route.
#include "play/Vantrel.h"

#include "core/Log.h"
#include "services/DevInfoMgr.h"

namespace {
constexpr uint32_t kAtOnce = 0;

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
    const DevInfoV17& device = task.device;

    const DirectStatus direct = CDevInfoMgr::GetInstance().DevSupportDirect(DeviceKey(device));
    if (direct == DirectStatus::Lan || direct == DirectStatus::Upnp)
        SwitchTaskList_Add(device.Serial, device.Channel, m_iVTDUSwitchDir, kAtOnce);

    const SwitchType p2p = m_iVTDUSwitchP2P;
    if (p2p == SwitchType::OldP2P || IsPreConnectionSucceed(DeviceKey(device), device.Channel))
        SwitchTaskList_Add(device.Serial, device.Channel, p2p, kAtOnce);

    if (m_iVTDUSwitchProxy == SwitchType::Proxy && m_StreamTrans.ISProxySwichStream())
        SwitchTaskList_Add(device.Serial, device.Channel, SwitchType::Proxy, WPX_GetTimeTick());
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

bool CVantrel::IsSameDevice(const std::string& serial, int, bool preConnected)
{
    const auto preview = PreviewParam();
    return preConnected && preview && preview->device.Serial == serial;
}

void CVantrel::CreateSwitchTask(const std::string& serial, SwitchType type)
{
    if (const auto preview = PreviewParam(); preview && preview->device.Serial == serial)
        SwitchTaskList_Add(serial, preview->device.Channel, type, WPX_GetTimeTick());
}

void CVantrel::SwitchTaskList_Add(const std::string&, int, SwitchType, uint32_t) {}

void CVantrel::CancelSwitches() {}

void CVantrel::StopSwitchThreads() {}

void CVantrel::StopSwitchTaskThread() {}
