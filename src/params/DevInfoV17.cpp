#include "params/DevInfoV17.h"

#include "params/JsonReader.h"

namespace {
constexpr int32_t kDefaultP2PVersion = 2;

void ReadIdentity(CJsonReader& reader, DevInfoV17& device)
{
    reader.Text("Serial", device.Serial);
    reader.Text("SuperSerial", device.SuperSerial);
    reader.Text("ChannelSerial", device.ChannelSerial);
    reader.Integer("Channel", device.Channel);
    reader.Text("StrChannelNo", device.StrChannelNo);
    reader.Integer("ChannelType", device.ChannelType);
    reader.Integer("MaxChannel", device.MaxChannel);
    reader.Integer("ClientType", device.ClientType);
    reader.Text("ClientVersion", device.ClientVersion);
}

void ReadRoutes(CJsonReader& reader, DevInfoV17& device)
{
    reader.Text("InternetIP", device.InternetIP);
    reader.Integer("InternetCmdPort", device.InternetCmdPort);
    reader.Integer("InternetStreamPort", device.InternetStreamPort);
    reader.Text("InnerIP", device.InnerIP);
    reader.Integer("InnerCmdPort", device.InnerCmdPort);
    reader.Integer("InnerStreamPort", device.InnerStreamPort);
    reader.Integer("devNATType", device.devNATType);
    if (const Json::Value& isp = reader.Member("ISP"); isp.type() != Json::realValue && isp.isUInt())
        device.ISP = isp.asUInt();

    reader.Integer("VtduTimeLimit", device.VtduTimeLimit);
    reader.Text("streamBizUrl", device.streamBizUrl);
    reader.Integer("useProxyVTDU", device.useProxyVTDU);
    reader.Integer("noEncryptViaProxy", device.noEncryptViaProxy);

    device.P2PSwitch = reader.Integer("P2PSwitch").value_or(0) != 0;
    device.RetryNewP2P = reader.Integer("RetryNewP2P").value_or(0) != 0;
    reader.Integer("OldP2PSwitch", device.OldP2PSwitch);
    reader.Integer("SupportNat34", device.SupportNat34);
    reader.Integer("P2PVer", device.P2PVer, /*absent=*/kDefaultP2PVersion);
}

void ReadStream(CJsonReader& reader, DevInfoV17& device)
{
    reader.Integer("StreamType", device.StreamType);
    reader.Text("videoScale", device.videoScale);
    reader.Integer("FastStream", device.FastStream);
    reader.Integer("RecordType", device.RecordType);
    reader.Integer("RcType", device.RcType);
    reader.Integer("Finterval", device.Finterval);
    reader.Integer("SupportSeek2Playback", device.SupportSeek2Playback);
    reader.Boolean("DirectPlayback_EndFlag", device.DirectPlayback_EndFlag);
    reader.Boolean("V3Playback", device.V3Playback);
}

void ReadKeys(CJsonReader& reader, DevInfoV17& device)
{
    reader.Boolean("IsEncrypt", device.IsEncrypt);
    reader.Text("PermanentKey", device.PermanentKey);
    reader.Text("PermanentKeyMd5", device.PermanentKeyMd5);
    reader.Text("UserName", device.UserName);
    reader.FreeSigned("CloseKeyAuth", device.CloseKeyAuth);
    reader.Text("ProxyPlayEncrypt", device.ProxyPlayEncrypt);
    reader.Integer("P2PKeyVer", device.P2PKeyVer);
    reader.Text("P2PLinkKey", device.P2PLinkKey);
    reader.Text("SupportECDH", device.SupportECDH);
    reader.Integer("StreamAuthType", device.StreamAuthType);
    reader.Text("Token", device.Token);
}
} // namespace

int ParserJsonDeviceInfo(const char* json, DevInfoV17& device)
{
    return ReadJsonRecord(json, kDeviceFaults, [&](CJsonReader& reader) {
        ReadIdentity(reader, device);
        ReadRoutes(reader, device);
        ReadStream(reader, device);
        ReadKeys(reader, device);
    });
}

int ParserJsonDeviceInfo(const char* json, DevAddrInfo& device)
{
    return ReadJsonRecord(json, kDeviceFaults, [&](CJsonReader& reader) {
        reader.FreeText("Serial", device.Serial);
        reader.FreeText("InternetIP", device.InternetIP);
        reader.FreeUnsigned("InternetCmdPort", device.InternetCmdPort);
        reader.FreeText("InnerIP", device.InnerIP);
        reader.FreeUnsigned("InnerCmdPort", device.InnerCmdPort);
        reader.FreeUnsigned("devNATType", device.devNATType);
    });
}
