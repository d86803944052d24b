#pragma once

#include <cstdint>
#include <string>

// A cloud-storage server, as the host describes it.
struct CloudServerInfo
{
    std::string CloudServerIp; // resolved; empty when the name does not resolve
    uint32_t CloudServerPort = 0;
};

// A file in cloud storage, as the host describes it. A field is named as its JSON key.
struct CloudFileInfo
{
    std::string Session;
    std::string Ticket;
    std::string FileId; // "FileIdEx" when the host gives it
    std::string FileName;
    int32_t FileType = 0;
    std::string Offset;
    std::string CameraId;
    std::string BeginTime;
    std::string EndTime;
    std::string PermanentKeyMd5;
    std::string PermanentKey;
    std::string UserName;
    std::string Serial;
    int32_t StorageVer = 1;
    int32_t VideoType = -1;
    int32_t Channel = 0;
    int32_t CloseKeyAuth = 0;
    int32_t StreamAuthType = 0;
    int32_t BusType = 0;

    // No JSON key fills these.
    std::string Timestamp;
    int32_t P2PCheckInterval = 0;
};

// For the log: everything that says which file is meant, and none of the secrets.
std::string DescribeCloudFile(const CloudServerInfo& server, const CloudFileInfo& file);

// 0; -1 without a code for a null text; -1 with QV_ERROR_JSON_PARSE otherwise.
int ParserJsonCloudServerInfo(const char* json, CloudServerInfo& server);
int ParserJsonCloudFileInfo(const char* json, CloudFileInfo& file);
