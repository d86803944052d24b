// The relay transport's statistics, and what they tell about the proxy.
#include "stream/StreamViaVtdu.h"

#include "core/Json.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "stream/ErrorList.h"

namespace {
// The result of a step that the client did not make.
constexpr int32_t kNotTried = -1;

void TakeReportedCost(int& cost, int32_t reported)
{
    if (reported >= 0)
        cost = reported;
}

void TakeAddress(VtmAddr& address, const char* text, uint16_t port)
{
    if (text)
        address.addr = text;
    address.port = port;
}
} // namespace

void CStreamViaVtdu::InitStatistic(StreamRequest& request)
{
    CStreamBase::InitStatistic(request);
    const StreamOpenParam& param = *request.DeviceParam();
    const WPX_Guard guard(&m_lock);
    m_report = {.switchType = param.switchCause,
                .routes = param.routeStatus,
                .vtm = {param.server.vtmIP, static_cast<int32_t>(param.server.vtmPort)}};
}

void CStreamViaVtdu::ReadClientReport(const ClientApi::StreamReport* source)
{
    Report& report = m_report;
    report.triedProxy = source && report.needProxy != 0 && source->proxyResult != kNotTried;
    report.usedRelayServer = source != nullptr;
    if (!source)
        return;

    TakeReportedCost(report.vtmDnsCost, source->vtmDnsCost);
    TakeReportedCost(report.connectVtmTime, source->connectVtmTime);
    TakeReportedCost(report.vtmRedirectCost, source->vtmRedirectCost);
    TakeReportedCost(report.vtduDnsCost, source->vtduDnsCost);
    TakeReportedCost(report.connectVtduTime, source->connectVtduTime);
    TakeReportedCost(report.vtduCost, source->vtduCost);
    TakeReportedCost(report.proxyDnsCost, source->proxyDnsCost);
    TakeReportedCost(report.proxyCost, source->proxyCost);
    TakeAddress(report.vtdu, source->vtduAddress, source->vtduPort);
    report.redirectError = source->vtmRedirectError;
    report.finalError = source->finalError;
    if (source->streamKey)
        report.maskedStreamKey = Masked(source->streamKey);

    if (report.triedProxy)
    {
        report.usedRelayServer = source->proxyResult != 0 && source->vtduResult != kNotTried;
        report.proxyResult = source->proxyResult != 0 ? source->proxyResult + QV_ERROR_BASE_RELAY : 0;
        TakeAddress(report.proxy, source->proxyAddress, source->proxyPort);
        TakeReportedCost(report.connectProxyCost, source->connectProxyCost);
    }
    LOG_INFO("NeedProxy:%dProxyRet:%d ProxyFinRet:%d  ProxyCost:%d, ProxyFailedCost:%d", report.needProxy,
             report.proxyResult, source->proxyResult, report.proxyCost,
             report.connectProxyCost + report.proxyCost);
}

std::string CStreamViaVtdu::GetStatisticInfo()
{
    const auto source = Client().GetReport(m_session);
    const WPX_Guard guard(&m_lock);
    ReadClientReport(source.get());

    const Report& report = m_report;
    Json::Value json = CommonStatistics(kInitialRetryCount);
    json["SwitchType"] = static_cast<int>(report.switchType);
    json["P2PStatus"] = report.routes.preConnection;
    json["landirect"] = report.routes.lan;
    json["upnpdirect"] = report.routes.upnp;
    json["reversedirect"] = report.routes.reverse;
    json["GetTokenCost"] = m_firstAttempt.token.cost;
    json["GetTokenErr"] = m_firstAttempt.token.error;
    json["FinalErr"] = report.finalError;
    json["StreamKey"] = report.maskedStreamKey;

    json["vtmIP"] = report.vtm.addr;
    json["vtmPort"] = report.vtm.port;
    json["VtmDNSCost"] = report.vtmDnsCost;
    json["connectvtmtime"] = report.connectVtmTime;
    json["VtmRedirectCost"] = report.vtmRedirectCost;
    json["VtmRedirectErr"] = report.redirectError;

    json["ViaVtdu"] = static_cast<int>(report.usedRelayServer);
    json["vtduIP"] = report.vtdu.addr;
    json["vtduPort"] = report.vtdu.port;
    json["VtduDNSCost"] = report.vtduDnsCost;
    json["connectvtdutime"] = report.connectVtduTime;
    json["VtduCost"] = report.vtduCost;

    json["ViaProxy"] = static_cast<int>(report.triedProxy);
    json["UseProxy"] = report.useProxy;
    json["needProxy"] = report.needProxy;
    json["resProxy"] = report.proxyResult;
    json["ProxyIP"] = report.proxy.addr;
    json["ProxyPort"] = report.proxy.port;
    json["ProxyDNSCost"] = report.proxyDnsCost;
    json["ConnectProxyCost"] = report.connectProxyCost;
    json["ProxyCost"] = report.proxyCost;
    json["ProxyTime"] = report.connectProxyCost + report.proxyCost;
    return WriteJson(json);
}

bool CStreamViaVtdu::IsViaProxy() const
{
    const WPX_Guard guard(&m_lock);
    return m_report.triedProxy && !m_report.usedRelayServer;
}

bool CStreamViaVtdu::ShouldProxySwitch() const
{
    const WPX_Guard guard(&m_lock);
    LOG_INFO("%s m_bNeedToGatherProxy=%d,m_bNeedToGatherVTDU=%d,ProxyError=%d",
             "Proxy switch conditions:", m_report.triedProxy, m_report.usedRelayServer, m_report.proxyResult);
    if (!m_report.proxyOnly && !(m_report.triedProxy && m_report.usedRelayServer))
        return false;
    return !IsOneOf(m_report.proxyResult,
                    {QV_ERROR_RELAY_5402, QV_ERROR_RELAY_5403, QV_ERROR_RELAY_5409, QV_ERROR_RELAY_5415,
                     QV_ERROR_RELAY_5451, QV_ERROR_RELAY_5544, QV_ERROR_RELAY_5545, QV_ERROR_RELAY_6106});
}

void CStreamViaVtdu::SetProxyError(int error)
{
    const WPX_Guard guard(&m_lock);
    m_report.proxyResult = error;
}
