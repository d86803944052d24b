#pragma once

#include <corva.h>

#include <filesystem>
#include <fstream>

namespace corva {
// One file on its way into the upload folder. It gets its name only when it is complete.
class Upload
{
public:
    Upload() = default;
    ~Upload();
    Upload(const Upload&) = delete;
    Upload& operator=(const Upload&) = delete;

    // Each returns 0 or a CorvaError. After a failure the upload cannot be finished.
    int Begin(const ServerAddr& server, const CloudUploadInfo& info);
    int Append(const uint8_t* data, uint32_t length);
    int Finish();

private:
    std::filesystem::path m_path;
    std::filesystem::path m_partialPath;
    std::ofstream m_file;
    int m_error = CORVA_OK;
};
} // namespace corva
