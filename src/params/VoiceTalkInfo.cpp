#include "params/VoiceTalkInfo.h"

#include "core/Address.h"
#include "core/Log.h"
#include "params/JsonReader.h"
#include "units/GetHDSignUnitMgr.h"

namespace {
int ReadTalkRecord(const char* json, const RecordFaultTexts& faults,
                   const std::function<void(CJsonReader&)>& read)
{
    if (json)
        return ReadJsonRecord(json, faults, read);
    LOG_ERROR("参数错误");
    return -1;
}
} // namespace

int ParserJsonVoiceTalkDeviceInfoV17(const char* json, VoiceTalkDeviceInfoV17& device)
{
    constexpr RecordFaultTexts kFaults{kDeviceFaults.notParsed, "解析对讲功能-设备信息出错"};
    return ReadTalkRecord(json, kFaults, [&](CJsonReader& reader) {
        reader.FreeText("Serial", device.Serial);
        reader.FreeText("InternetIP", device.InternetIP);
        reader.FreeText("InnerIP", device.InnerIP);
        reader.FreeUnsigned("InternetCmdPort", device.InternetCmdPort);
        reader.FreeUnsigned("InternetStreamPort", device.InternetStreamPort);
        reader.FreeUnsigned("InnerCmdPort", device.InnerCmdPort);
        reader.FreeUnsigned("InnerStreamPort", device.InnerStreamPort);
        reader.FreeUnsigned("NATType", device.NATType);
        reader.FreeUnsigned("Channel", device.Channel);
        reader.FreeUnsigned("AudioType", device.AudioType);
        reader.FreeUnsigned("ISP", device.ISP);
        reader.FreeUnsigned("ClientType", device.ClientType);
        reader.Text("SupportECDH", device.SupportECDH);
        reader.Integer("RealChannel", device.RealChannel);
        reader.Text("Token", device.Token);
    });
}

int ParserJsonVoiceTalkServerInfoV17(const char* json, VoiceTalkServerInfoV17& server)
{
    constexpr RecordFaultTexts kFaults{kServerFaults.notParsed, "解析对讲功能-服务器信息出错"};
    return ReadTalkRecord(json, kFaults, [&](CJsonReader& reader) {
        server.ttsIP = GetIpAddress(reader.FreeText("ttsIP").c_str());
        server.casIP = GetIpAddress(reader.FreeText("casIP").c_str());
        reader.FreeText("tokenUrl", server.tokenUrl);
        reader.FreeUnsigned("ttsPort", server.ttsPort);
        reader.FreeUnsigned("casPort", server.casPort);
        reader.FreeUnsigned("TalkType", server.TalkType);
        reader.Text("PublicKey", server.PublicKey);
        reader.Integer("PublicKeyVer", server.PublicKeyVer);
        const auto uuid = reader.Text("UUID");
        server.UUID = uuid ? *uuid : GetHDSign().value_or("");
        reader.Text("Capture", server.Capture);
        reader.Text("TalkPlay", server.TalkPlay);
    });
}
