#include "params/CloudInfo.h"

#include "core/Address.h"
#include "core/Text.h"
#include "params/JsonReader.h"

int ParserJsonCloudServerInfo(const char* json, CloudServerInfo& server)
{
    if (!json)
        return -1;
    return ReadJsonRecord(json, {"云存储服务器信息出错", "云存储服务器信息出错"}, [&](CJsonReader& reader) {
        server.CloudServerIp = GetIpAddress(reader.FreeText("CloudServerIp").c_str());
        reader.FreeUnsigned("CloudServerPort", server.CloudServerPort);
    });
}

int ParserJsonCloudFileInfo(const char* json, CloudFileInfo& file)
{
    if (!json)
        return -1;
    constexpr RecordFaultTexts kFaults{"云存储播FileInfo信息出错", "云存储FileInfo解析信息出错"};
    return ReadJsonRecord(json, kFaults, [&](CJsonReader& reader) {
        reader.FreeText("Session", file.Session);
        reader.Text("Ticket", file.Ticket);
        reader.FreeText("FileId", file.FileId);
        reader.Text("FileIdEx", file.FileId);
        reader.FreeText("FileName", file.FileName);
        reader.Integer("FileType", file.FileType);
        reader.FreeText("Offset", file.Offset);
        reader.FreeText("CameraId", file.CameraId);
        reader.FreeText("BeginTime", file.BeginTime);
        reader.FreeText("EndTime", file.EndTime);
        reader.FreeText("PermanentKeyMd5", file.PermanentKeyMd5);
        reader.FreeText("PermanentKey", file.PermanentKey);
        reader.FreeText("UserName", file.UserName);
        reader.Text("Serial", file.Serial);
        reader.Integer("StorageVer", file.StorageVer);
        reader.Integer("VideoType", file.VideoType);
        reader.Integer("Channel", file.Channel);
        reader.FreeSigned("CloseKeyAuth", file.CloseKeyAuth);
        reader.Integer("StreamAuthType", file.StreamAuthType);
        reader.Integer("BusType", file.BusType);
    });
}

std::string DescribeCloudFile(const CloudServerInfo& server, const CloudFileInfo& file)
{
    return FormatText("CloudServer:%s:%u, StorageVer:%d, VideoType:%d, FileType:%d, FileId:%s, FileName:%s, "
                      "Timestamp:%s, Offset:%s, CameraId:%s, BeginTime:%s, EndTime:%s, Channel:%d",
                      server.CloudServerIp.c_str(), server.CloudServerPort, file.StorageVer, file.VideoType,
                      file.FileType, file.FileId.c_str(), file.FileName.c_str(), file.Timestamp.c_str(),
                      file.Offset.c_str(), file.CameraId.c_str(), file.BeginTime.c_str(),
                      file.EndTime.c_str(), file.Channel);
}
