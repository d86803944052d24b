#include "record/CloudUploadSession.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "units/CorvaRecords.h"
#include "units/CorvaUnitMgr.h"

#include <algorithm>
#include <vector>

namespace {
// About 200 KB a second, which leaves the line to the running streams.
constexpr size_t kChunkSize = 10240;
constexpr auto kRestAfterChunk = 50ms;

constexpr int32_t kUploadFrontType = 1;

// It points into the description.
CloudUploadInfo MakeUploadInfo(const CloudFileInfo& file)
{
    CloudUploadInfo info{};
    info.session = file.Session.c_str();
    info.sessionLength = file.Session.size();
    info.frontType = kUploadFrontType;
    CopyText(info.fileId, file.FileId);
    CopyText(info.fileName, file.FileName);
    info.fileType = file.FileType;
    return info;
}
} // namespace

CCloudUploadSession::~CCloudUploadSession()
{
    m_stop.Set();
    m_thread.Join();
}

int CCloudUploadSession::StartCloudUpload(const char* serverJson, const char* fileJson, const void* data,
                                          int length)
{
    if (!serverJson || !fileJson)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    std::optional<CloudFileRequest> request = ParseCloudFileRequest(serverJson, fileJson);
    if (!request || !data || length <= 0)
        return -1;

    const auto* bytes = static_cast<const uint8_t*>(data);
    auto upload = [this, request = std::move(*request), copy = std::vector(bytes, bytes + length)] {
        CloudUploadThread(request, copy);
    };
    if (m_thread.Start("CloudUpload", std::move(upload)))
        return 0;
    LOG_ERROR("CloudUpload---Create upgrade thread failed!\n");
    return Fail(QV_ERROR_NO_RESOURCE);
}

void CCloudUploadSession::CloudUploadThread(const CloudFileRequest& request, std::span<const uint8_t> data)
{
    const bool stored = Guarded(false, [&] { return Upload(request, data); });
    m_finished = true;
    if (stored)
        SendHostMessage(m_index, QV_MSG_UPLOAD_DONE, QV_ERROR_NONE, request.file.FileId);
    else
        SendHostMessage(m_index, QV_MSG_UPLOAD_FAILED, GetSDKLastError());
}

bool CCloudUploadSession::Upload(const CloudFileRequest& request, std::span<const uint8_t> data)
{
    CCorvaUnitMgr& client = CCorvaUnitMgr::GetInstance();
    const int cloudSession = client.CreateSession(nullptr, nullptr, nullptr);
    if (cloudSession < 0)
    {
        LOG_ERROR("CreateSession failed!");
        return false;
    }

    ServerAddr server = MakeServerAddr(request.server.CloudServerIp, request.server.CloudServerPort);
    const bool started = client.CloudUploadStart(cloudSession, server, MakeUploadInfo(request.file)) == 0;
    if (!started)
        LOG_ERROR(" CloudUploadStart failed!");
    const bool sent = started && SendChunks(cloudSession, data);

    // The host hears of the first failure, whatever the closing calls leave behind.
    const int sendError = GetSDKLastError();
    const bool closed = client.CloudUploadStop(cloudSession) >= 0;
    const int error = sent ? GetSDKLastError() : sendError;
    client.DestroySession(cloudSession);
    SetSDKLastError(error);
    return sent && closed;
}

bool CCloudUploadSession::SendChunks(int cloudSession, std::span<const uint8_t> data)
{
    while (!m_stop.IsSet())
    {
        if (data.empty())
            return true;
        const size_t length = std::min(data.size(), kChunkSize);
        if (CCorvaUnitMgr::GetInstance().CloudInputData(cloudSession, data.data(), length) < 0)
            return false;
        data = data.subspan(length);
        m_stop.Wait(kRestAfterChunk);
    }
    return false;
}
