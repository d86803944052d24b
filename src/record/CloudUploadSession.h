#pragma once

#include "record/CloudFileRequest.h"

#include <wpx.h>

#include <atomic>
#include <cstdint>
#include <span>

// Stores one block of data as a file in cloud storage, on a thread of its own, and reports the outcome by
// message. The destructor stops an upload that still runs, and waits for the thread.
class CCloudUploadSession
{
public:
    explicit CCloudUploadSession(int index) : m_index(index) {}
    ~CCloudUploadSession();

    // Copies the data. 0, or -1: with the last error set, unless there is no data.
    int StartCloudUpload(const char* serverJson, const char* fileJson, const void* data, int length);

    // True from just before the message is sent. Any thread may ask.
    bool IsFinished() const { return m_finished; }

private:
    void CloudUploadThread(const CloudFileRequest& request, std::span<const uint8_t> data);
    bool Upload(const CloudFileRequest& request, std::span<const uint8_t> data);
    bool SendChunks(int cloudSession, std::span<const uint8_t> data);

    const int m_index;
    std::atomic<bool> m_finished = false;
    WPX_Event m_stop;
    WPX_Thread m_thread;
};
