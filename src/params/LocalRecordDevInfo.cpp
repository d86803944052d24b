#include "params/LocalRecordDevInfo.h"

#include "params/JsonReader.h"
#include "params/ServerInfoV17.h"

int ParserJsonLocalRecordDeviceInfo(const char* json, LocalRecordDevInfo& request)
{
    return ReadJsonRecord(json, kDeviceFaults, [&](CJsonReader& reader) {
        reader.Text("Serial", request.Serial);
        request.RelayIp = ResolveOrKeep(reader.Text("RelayIp").value_or(""));
        reader.Integer("RelayPort", request.RelayPort);
        reader.Text("Ticket", request.Ticket);
        reader.Integer("Channel", request.Channel);
        reader.Integer("Timeout", request.Timeout);
        reader.Text("StartTime", request.StartTime);
        reader.Text("EndTime", request.EndTime);
        reader.Integer("Seq", request.Seq);
        reader.Text("PublicKey", request.PublicKey);
        reader.Integer("Reconnect", request.Reconnect);
    });
}
