#include "muxora/Output.h"

#include <wpx.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace muxora {

std::unique_ptr<Output> Output::Create(const char* path, Listener listener)
{
    auto output = std::make_unique<Output>(std::move(listener));
    if (!path)
        return output;

    // Not blocking, or a pipe without a reader would hold the caller for ever.
    output->m_path = WPX_NativePath(path);
    output->m_file =
        open(output->m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, DEFFILEMODE);
    return output->HasFile() ? std::move(output) : nullptr;
}

bool Output::IsAt(const char* path) const
{
    std::error_code ignored;
    return std::filesystem::equivalent(m_path, WPX_NativePath(path), ignored);
}

bool Output::Write(streamformat::Bytes bytes)
{
    for (size_t done = 0; HasFile() && !m_failed && done < bytes.size();)
    {
        const ssize_t written = TEMP_FAILURE_RETRY(
            pwrite(m_file, bytes.data() + done, bytes.size() - done, static_cast<off_t>(m_position + done)));
        m_failed = written <= 0;
        done += written;
    }
    if (m_failed)
        return false;

    m_position += bytes.size();
    if (m_position > m_size)
    {
        m_listener(bytes.last(std::min<uint64_t>(bytes.size(), m_position - m_size)));
        m_size = m_position;
    }
    return true;
}

bool Output::Close()
{
    if (HasFile() && close(std::exchange(m_file, -1)) != 0)
        m_failed = true;
    return !m_failed;
}

} // namespace muxora
