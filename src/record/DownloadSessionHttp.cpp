// A download from a URL.
#include "record/DownloadSession.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"

#include <system.h>

#include <algorithm>
#include <vector>

namespace {
constexpr auto kConnectTimeout = 10s;
constexpr auto kRequestTimeout = 15s;
constexpr auto kReceiveSlice = 100ms;
constexpr size_t kReceiveBufferSize = 204800;
constexpr int kFirstFailureStatus = 300;
constexpr int kComplete = 100; // percent
} // namespace

void CDownloadSession::Task_StartDownload(const HttpDownloadRequest& request)
{
    const std::optional<uint64_t> length = RequestFile(request);
    if (length && StartReceiving(request, *length) == 0)
        return ReportStart(request.url);

    m_client.Close();
    if (!m_stopping)
        Report(QV_MSG_DOWNLOAD_FAILED, GetSDKLastError());
}

std::optional<uint64_t> CDownloadSession::RequestFile(const HttpDownloadRequest& request)
{
    const char* credentials = request.credentials ? request.credentials->c_str() : nullptr;
    if (m_client.Open(HttpMethod::Get, request.url.c_str(), credentials, kConnectTimeout) != 0)
        return std::nullopt;
    m_client.Message().SetHeader("Connection", "keep-alive");
    const char* contentType = request.body ? "application/xml" : nullptr;
    if (m_client.SendRequest(contentType, request.body.value_or(""), kRequestTimeout) != 0 ||
        m_client.RecvHead_Ex(kRequestTimeout) != 0)
        return std::nullopt;

    if (const int status = m_client.GetStatus().code; status >= kFirstFailureStatus)
    {
        SetSDKLastError(status);
        return std::nullopt;
    }
    const std::optional<uint64_t> length = m_client.Message().GetContentLength();
    if (!length)
        LOG_ERROR("Download %d: the answer announces no length", m_iIndex);
    return length;
}

int CDownloadSession::StartReceiving(const HttpDownloadRequest& request, uint64_t length)
{
    if (length >= GetDiskFreeSpaceExA(request.savePath).value_or(0))
        return Fail(QV_ERROR_DISK_SPACE);

    WPX_Guard guard(&m_outputLock);
    m_file = WPX_File::Create(request.savePath);
    if (!m_file)
        return Fail(QV_ERROR_FILE_OPEN);
    const auto receive = [this, length, url = request.url] {
        ReportStart(url);
        RecvDataThread(length);
    };
    if (m_receiveThread.Start("RecvData", receive))
        return 0;
    m_file.Close();
    return Fail(QV_ERROR_NO_RESOURCE);
}

void CDownloadSession::RecvDataThread(uint64_t length)
{
    std::vector<uint8_t> buffer(kReceiveBufferSize);
    uint64_t received = 0;
    bool written = true;
    while (written && received < length && !m_stopping)
    {
        const size_t wanted = std::min<uint64_t>(buffer.size(), length - received);
        const int count = m_client.RecvBody(buffer.data(), wanted, kReceiveSlice);
        if (count < 0)
            break;

        WPX_Guard guard(&m_outputLock);
        written = m_file.Write(buffer.data(), count);
        received += written ? count : 0;
        if (received < length)
            m_progress =
                static_cast<int>(static_cast<double>(received) / static_cast<double>(length) * kComplete);
    }
    m_client.Close();

    // The host may open the file as soon as the status says that it is complete.
    WPX_Guard guard(&m_outputLock);
    written = CloseOutput() && written;
    if (written && received == length)
        m_progress = kComplete;
    else
        m_ended = true;
    if (!written)
        Report(QV_MSG_DOWNLOAD_FAILED, QV_ERROR_FILE_WRITE);
}

void CDownloadSession::Task_StopDownload()
{
    m_receiveThread.Join();
    SendHostMessage(m_iIndex, QV_MSG_DOWNLOAD_ENDED);
}
