#include "corva/Upload.h"

#include "corva/Client.h"

#include <random>

namespace corva {
namespace fs = std::filesystem;

Upload::~Upload()
{
    std::error_code ignored;
    fs::remove(m_partialPath, ignored);
}

int Upload::Begin(const ServerAddr& server, const CloudUploadInfo& info)
{
    Network& network = Network::Get();
    if (const int error = network.Requests()->Admit(Call::UploadStart,
                                                    {{"server", Endpoint(server)},
                                                     {"session", TextOf(info.session, info.sessionLength)},
                                                     {"fileId", info.fileId},
                                                     {"fileName", info.fileName},
                                                     {"fileType", info.fileType}}))
        return error;

    // Only the last part of a path is taken, so that nothing is written outside the folder.
    std::string name = *info.fileId ? info.fileId : info.fileName;
    name.erase(0, name.find_last_of("/\\") + 1);
    if (name.empty() || name == "." || name == "..")
        return CORVA_ERROR_PARAMETER;

    const fs::path folder = network.GetServers().uploadFolder;
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    m_path = folder / name;
    m_partialPath = folder / ('.' + name + '.' + std::to_string(std::random_device()()));
    m_file.open(m_partialPath, std::ios::binary);
    return m_file ? CORVA_OK : CORVA_ERROR_FILE;
}

int Upload::Append(const uint8_t* data, uint32_t length)
{
    if (m_error == CORVA_OK)
        m_error = Network::Get().Requests()->Admit(Call::UploadData, {{"length", length}});
    if (m_error == CORVA_OK && !m_file.write(reinterpret_cast<const char*>(data), length))
        m_error = CORVA_ERROR_FILE;
    return m_error;
}

int Upload::Finish()
{
    if (const int error = Network::Get().Requests()->Admit(Call::UploadStop))
        return error;
    if (m_error != CORVA_OK)
        return m_error;
    m_file.close();
    std::error_code error;
    if (m_file)
        fs::rename(m_partialPath, m_path, error);
    return m_file && !error ? CORVA_OK : CORVA_ERROR_FILE;
}
} // namespace corva
