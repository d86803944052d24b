#pragma once

#include "params/CloudInfo.h"

#include <cstdint>
#include <string>

enum class CloudRequestKind : int32_t
{
    Replay = 1,
    Download = 2,
};

// One request to replay or download a file in cloud storage. A plain value. Its texts have no limit:
// they are cut where they enter a record of the cloud access client.
struct CloudPlayParam
{
    void* window = nullptr;
    std::string serverAddress;
    uint32_t serverPort = 0;
    std::string session;
    std::string ticket;
    std::string fileId;
    std::string offset;
    std::string cameraId;
    std::string beginTime;
    std::string endTime;
    std::string permanentKey;
    std::string permanentKeyMd5;
    std::string userName;
    std::string serial;
    int32_t fileType = -1;
    CloudRequestKind requestKind = CloudRequestKind::Replay;
    int32_t storageVersion = 1;
    int32_t videoType = 2;
    int32_t channel = 0;
    int32_t streamAuthType = 0;
    int32_t checkInterval = 0;
    int32_t busType = 0;
    std::string traceId;
};

// Everything but the window and the trace id. The key is as the host gave it: see ResolveCloudKey.
CloudPlayParam MakeCloudPlayParam(const CloudServerInfo& server, const CloudFileInfo& file,
                                  CloudRequestKind kind);
