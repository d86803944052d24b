// How the relay transport words its request for a stream.
#include "stream/StreamViaVtdu.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"

namespace {
constexpr uint32_t kAuthByToken = 1;

RelayStartParam MakeCommonStart(const StreamOpenParam& param)
{
    RelayStartParam start{};
    start.clientType = param.device.ClientType;
    start.channel = param.device.Channel;
    start.authType = kAuthByToken;
    CopyText(start.serial, param.device.Serial);
    CopyText(start.vtmAddress, param.server.vtmIP);
    start.vtmPort = param.server.vtmPort;
    if (param.SupportsEcdh() && !param.server.PublicKey.empty())
    {
        start.encrypt = 1;
        start.keyVersion = param.server.PublicKeyVer;
        CopyText(start.publicKey, param.server.PublicKey);
    }
    return start;
}

// Whether the proxy may carry the stream without a further check of its own.
bool SuitsProxy(const DevInfoV17& device)
{
    return device.IsEncrypt || device.noEncryptViaProxy != 0;
}
} // namespace

int CStreamViaVtdu::Start(int session, StreamRequest& request)
{
    const std::string traceId = GetTraceId();
    const long long startTime = BeginSignalling();
    LOG_INFO("TraceId:%s signalStartTime = %lld", traceId.c_str(), startTime);
    if (session < kHandleBase)
    {
        LOG_ERROR("TraceId:%s session error", traceId.c_str());
        return QV_ERROR_TRANSPORT_SESSION;
    }

    const StreamOpenParam& param = *request.DeviceParam();
    RelayStartParam start = MakeCommonStart(param);
    if (!param.IsPlayback())
        CopyText(start.sessionId, request.sessionId);
    if ((param.IsPlayback() ? FillPlaybackStart(param, start) : FillLiveStart(param, start)) != 0)
        return -1;

    int error = 0;
    if (Client().StartWQRealStream(session - kHandleBase, &start) != 0)
    {
        const int clientError = CTransUnitMgr::LastError();
        error = clientError + QV_ERROR_BASE_RELAY;
        LOG_ERROR("TraceId:%s Vtdu[%d] Start iRet:%d, iErrId:%d ", traceId.c_str(), session, clientError,
                  error);
        SetSDKLastError(error);
    }
    EndSignalling();
    return error;
}

int CStreamViaVtdu::FillLiveStart(const StreamOpenParam& param, RelayStartParam& start)
{
    const DevInfoV17& device = param.device;
    const bool relayOnly = param.playStreamType == QV_ROUTE_RELAY_ONLY;
    const int needProxy = relayOnly ? 0 : device.useProxyVTDU;
    {
        const WPX_Guard guard(&m_lock);
        m_report.useProxy = device.useProxyVTDU;
        m_report.proxyOnly = param.IsProxyOnly();
        if (relayOnly && device.useProxyVTDU != 0)
            m_report.proxyResult = QV_ERROR_PROXY_SKIPPED;
    }
    if (needProxy == 0 && param.IsProxyOnly())
        return Fail(QV_ERROR_BAD_ARGUMENT);

    start.kind = RelayStreamKind::Live;
    start.streamType = device.StreamType;
    start.forceProxy = param.IsProxyOnly();
    CopyText(start.channelText, device.StrChannelNo);
    if (!device.StrChannelNo.empty())
        LOG_INFO("gb28181 device play back,strChannel:%s", device.StrChannelNo.c_str());

    const std::string business = device.streamBizUrl.empty() ? "biz=1" : device.streamBizUrl;
    return FillOptions(param, needProxy, FormatText("%s&vip=%d", business.c_str(), param.server.vip),
                       FormatText("%s&vl=%d", SuitsProxy(device) ? "" : "&busiProxy=1", device.vl), start);
}

int CStreamViaVtdu::FillPlaybackStart(const StreamOpenParam& param, RelayStartParam& start)
{
    const DevInfoV17& device = param.device;
    start.kind = param.businessClass == BusinessClass::Download ? RelayStreamKind::Download
                                                                : RelayStreamKind::Playback;
    CopyText(start.streamTag, param.KeyDigest());
    CopyText(start.playbackSerial, device.StrChannelNo.empty() ? param.LinkSerial() : device.StrChannelNo);
    CopyText(start.beginTime, param.startTime);
    CopyText(start.endTime, param.stopTime);
    start.supportSeek2Playback = device.SupportSeek2Playback;

    const int needProxy =
        SuitsProxy(device) && param.playStreamType != QV_ROUTE_RELAY_ONLY ? device.useProxyVTDU : 0;
    const std::string business = needProxy != 0 ? "isproxy=1" : device.streamBizUrl;
    const std::string recording =
        device.RcType != 0 ? FormatText("&rctype=%d&finterval=%d", device.RcType, device.Finterval) : "";
    return FillOptions(param, needProxy,
                       FormatText("%s%svip=%d%s", business.c_str(), business.empty() ? "" : "&",
                                  param.server.vip, recording.c_str()),
                       FormatText("&playback=1&vl=%d%s", device.vl, recording.c_str()), start);
}

// `proxyOptions` follows the machine signature in the "pds" string, which only the proxy gets.
int CStreamViaVtdu::FillOptions(const StreamOpenParam& param, int needProxy, const std::string& extension,
                                const std::string& proxyOptions, RelayStartParam& start)
{
    WPX_Guard guard(&m_lock);
    m_report.needProxy = needProxy;
    const std::string hdSign = m_hdSign;
    guard.Release();

    const auto pds = [&](const std::string& sign) {
        return needProxy != 0 ? "hdSign=" + sign + proxyOptions : "";
    };
    if (needProxy != 0)
        start.proxyCount = param.device.ProxyCount == 1 ? 2 : 1;
    if (param.IsPlayback())
        LOG_INFO("needProxy=%d, ProxyCount:%d, hdSign=%s", needProxy, start.proxyCount,
                 Masked(hdSign).c_str());
    else if (needProxy != 0)
        LOG_INFO("needProxy=%d, onlyProxy=%d,ProxyCount:%d, hdSign=%s", needProxy, start.forceProxy,
                 start.proxyCount, Masked(hdSign).c_str());
    LOG_INFO("extensionParas=%s, mPDSStrPtr:%s", extension.c_str(), pds(Masked(hdSign)).c_str());

    // A part of an option string would ask for something else.
    if (CopyText(start.extension, extension) && CopyText(start.pds, pds(hdSign)))
        return 0;
    LOG_ERROR("TraceId:%s the relay options are too long; the extension has %zu characters",
              GetTraceId().c_str(), extension.size());
    return Fail(QV_ERROR_BAD_ARGUMENT, "In function CStreamViaVtdu::Start, the relay options are too long");
}
