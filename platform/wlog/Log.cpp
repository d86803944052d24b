// The log is vantrel.log in the user's state folder. When it is full it replaces vantrel.log.1, so the two
// together never take more than twice the cap. Several processes may share it.
#include <system.h>
#include <wlog.h>
#include <wpx.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {
constexpr off_t kSizeCap = 8 << 20;

class LogFile
{
public:
    LogFile()
    {
        if (const auto folder = SHGetSpecialFolderLocation(SpecialFolder::State))
        {
            m_path = *folder + "/vantrel.log";
            m_olderPath = m_path + ".1";
        }
    }

    void Append(std::string_view prefix, std::string_view text)
    {
        const std::string_view ending = text.ends_with('\n') ? "" : "\n";
        const iovec parts[] = {Part(prefix), Part(text), Part(ending)};

        WPX_Guard guard(&m_lock);
        if (m_file < 0)
            m_file = open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (m_file >= 0 && writev(m_file, parts, std::size(parts)) > 0 &&
            lseek(m_file, 0, SEEK_CUR) >= kSizeCap)
            Rotate();
    }

private:
    static iovec Part(std::string_view text) { return {const_cast<char*>(text.data()), text.size()}; }

    void Rotate() REQUIRES(m_lock)
    {
        // Another process may have rotated it already.
        struct stat current = {};
        if (stat(m_path.c_str(), &current) == 0 && current.st_size >= kSizeCap)
            rename(m_path.c_str(), m_olderPath.c_str());
        close(std::exchange(m_file, -1));
    }

    std::string m_path;
    std::string m_olderPath;
    WPX_Mutex m_lock;
    int m_file GUARDED_BY(m_lock) = -1;
};
} // namespace

void WLOG_Write(int level, const char* moduleTag, const char* text)
{
    const int callersError = errno;
    const std::chrono::microseconds now(WPX_TimeNow());
    const std::tm time = GetLocalCalendarTime(now / 1s).value_or(std::tm{});

    char prefix[128];
    const size_t dateLength = strftime(prefix, sizeof(prefix), "%F %T", &time);
    snprintf(prefix + dateLength, sizeof(prefix) - dateLength, ".%03d %u %d %s ",
             static_cast<int>(now % 1s / 1ms), GetCurrentThreadId(), level, moduleTag);
    WPX_Immortal<LogFile>().Append(prefix, text);
    errno = callersError;
}
