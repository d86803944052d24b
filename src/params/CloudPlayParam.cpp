#include "params/CloudPlayParam.h"

CloudPlayParam MakeCloudPlayParam(const CloudServerInfo& server, const CloudFileInfo& file,
                                  CloudRequestKind kind)
{
    return {
        .serverAddress = server.CloudServerIp,
        .serverPort = server.CloudServerPort,
        .session = file.Session,
        .ticket = file.Ticket,
        .fileId = file.FileId,
        .offset = file.Offset,
        .cameraId = file.CameraId,
        .beginTime = file.BeginTime,
        .endTime = file.EndTime,
        .permanentKey = file.PermanentKey,
        .permanentKeyMd5 = file.PermanentKeyMd5,
        .userName = file.UserName,
        .serial = file.Serial,
        .fileType = file.FileType,
        .requestKind = kind,
        .storageVersion = file.StorageVer,
        .videoType = file.VideoType,
        .channel = file.Channel,
        .streamAuthType = file.StreamAuthType,
        .checkInterval = file.P2PCheckInterval,
        .busType = file.BusType,
    };
}
