#pragma once

#include "params/DownloadTask.h"
#include "record/CacheIndexFile.h"

#include <wpx.h>

#include <cstdint>
#include <string>
#include <vector>

// Takes the place of the recorder in a cache playback: a recording is a range of the cached pieces, for the
// record-file editor to join. It gets as far as looking the pieces up, and writes no file. Any thread may use
// it. Times are seconds since 1970; each operation returns 0 or -1.
class CMergix
{
public:
    CMergix() = default;
    ~CMergix() { Release(); }

    // Loads the editor on first use, and leaves the last error set when that fails.
    int InitMergix();
    void SetParam(const std::string& channelKey, int64_t beginTime, const std::string& targetFile);
    int GenerateRecord(int64_t endTime);
    void Release();

private:
    static int GetCacheRecord(const std::string& channelKey, TimeRange range,
                              std::vector<FileIdxRecord>& pieces);

    WPX_Mutex m_lock;
    void* m_handle GUARDED_BY(m_lock) = nullptr; // the editor's
    TimeRange m_range GUARDED_BY(m_lock);
    std::string m_targetFile GUARDED_BY(m_lock);
    std::string m_channelKey GUARDED_BY(m_lock);
};
