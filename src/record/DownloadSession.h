#pragma once

#include "core/Httpclient.h"
#include "core/TaskDo.h"
#include "record/CloudFileRequest.h"
#include "record/PathClaim.h"
#include "units/StreamConvert.h"

#include <wpx.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

// Fetches one file, over HTTP or from cloud storage, and writes it to the disk. A session serves one
// download.
//
// The host's calls queue tasks. The task thread opens and closes the download; in between, the file is
// written by the receive thread (HTTP) or by the cloud access client's thread.
class CDownloadSession : public CTask_Do
{
public:
    explicit CDownloadSession(int index);
    // Does not wait for a server that has stalled.
    ~CDownloadSession() override;

    // 0 once the start is queued, else -1. The credentials and the body may be null.
    int StartDownload(const char* url, const char* credentials, const char* savePath, const char* body);
    int StartCloudDownload(const char* serverJson, const char* fileJson);
    void StopDownload();

    // Whether an HTTP download has broken off.
    bool HasEnded() const { return m_ended; }
    // A percentage for HTTP, the bytes received for a cloud file.
    int Progress() const { return m_progress; }

private:
    using Bytes = std::span<const uint8_t>;

    struct HttpDownloadRequest
    {
        std::string url;
        std::optional<std::string> credentials;
        std::string savePath;
        std::optional<std::string> body;
    };

    // DownloadSession.cpp
    void Task_Do(OperTask& task) override;
    void Interrupt();
    // Sends its message once. The delivering thread calls it too, so that no outcome overtakes the start.
    void ReportStart(const std::string& text);
    void Report(int type, int error = QV_ERROR_NONE) const;

    // DownloadSessionHttp.cpp
    void Task_StartDownload(const HttpDownloadRequest& request);
    std::optional<uint64_t> RequestFile(const HttpDownloadRequest& request); // its length
    int StartReceiving(const HttpDownloadRequest& request, uint64_t length);
    void RecvDataThread(uint64_t length);
    void Task_StopDownload();

    // DownloadSessionCloud.cpp
    void Task_StartCloudDownload(const CloudFileRequest& request);
    static std::string GetCachePath(); // empty when there is none
    std::optional<std::string> ChooseFileName(const CloudFileInfo& file) REQUIRES(m_outputLock);
    bool PrepareOutput(const CloudFileRequest& request); // false when nothing is to be downloaded
    bool CreateOutput(const std::string& path) REQUIRES(m_outputLock);
    void OpenCloudSession(const CloudFileRequest& request);
    void Task_StopCloudDownload();

    // DownloadSessionCloudData.cpp
    static int DownloadDataCB(int cloudSession, void* user, uint32_t dataType, const uint8_t* data,
                              uint32_t length);
    void OnCloudData(uint32_t dataType, Bytes data);
    void SaveFile(uint32_t dataType, Bytes data) REQUIRES(m_outputLock);
    void GatherPicture(uint32_t dataType, Bytes data) REQUIRES(m_outputLock);
    std::optional<std::string> DecryptPicContent() const REQUIRES(m_outputLock);
    void ConvertStream(uint32_t dataType, Bytes data) REQUIRES(m_outputLock);
    int CreateConvertObj(Bytes header) REQUIRES(m_outputLock);
    void TakeFrame(Bytes data) REQUIRES(m_outputLock);
    void CountReceived(size_t bytes) REQUIRES(m_outputLock);
    bool CloseOutput() REQUIRES(m_outputLock); // false when the file is incomplete
    void CompleteFile() REQUIRES(m_outputLock);
    void DiscardFile(int error) REQUIRES(m_outputLock);
    void Conclude(int type, int error) REQUIRES(m_outputLock);

    static constexpr char kPartialEnding[] = "_tmp";

    const int m_iIndex;
    std::atomic<bool> m_begun = false; // a start was queued
    std::atomic<bool> m_fromCloud = false;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_ended = false;
    std::atomic<int> m_progress = 0;

    // The task thread's, and the destructor's after it. The receive thread has the client while it runs.
    CHttpclient m_client;
    WPX_Thread m_receiveThread;
    int m_cloudSession = -1;
    std::string m_strFileFlag; // names a cloud file in the messages; set before its data comes

    // Never held while the delivering thread is waited for.
    WPX_Mutex m_outputLock;
    bool m_startReported GUARDED_BY(m_outputLock) = false;
    WPX_File m_file GUARDED_BY(m_outputLock);
    std::string m_filePath GUARDED_BY(m_outputLock);
    std::unique_ptr<CPathClaim> m_claim GUARDED_BY(m_outputLock); // given up before the outcome is reported
    // Of the complete file; empty when the host has named it.
    std::string m_cacheName GUARDED_BY(m_outputLock);
    std::string m_key GUARDED_BY(m_outputLock); // empty for a clear file
    bool m_isPicture GUARDED_BY(m_outputLock) = false;
    std::string m_picture GUARDED_BY(m_outputLock);
    std::unique_ptr<CStreamConvert> m_converter GUARDED_BY(m_outputLock);
    bool m_convertedAny GUARDED_BY(m_outputLock) = false; // whether the converter has taken data
    bool m_refusedAny GUARDED_BY(m_outputLock) = false;   // and whether it has left a frame out
    uint64_t m_received GUARDED_BY(m_outputLock) = 0;
    bool m_concluded GUARDED_BY(m_outputLock) = false; // the outcome is reported; later data is ignored
};
