// Files and folders.
#include <wpx.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

std::string WPX_NativePath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

WPX_FILE_T WPX_OpenFile(const char* path, uint32_t flags, uint32_t attributes)
{
    int native = O_CLOEXEC;
    if (flags & WPX_WRITE)
        native |= flags & WPX_READ ? O_RDWR : O_WRONLY;
    if (flags & WPX_CREATE)
        native |= O_CREAT;
    if (flags & WPX_TRUNCATE)
        native |= O_TRUNC;
    const mode_t mode = attributes & WPX_ATTR_OWNER_ONLY ? S_IRUSR | S_IWUSR : DEFFILEMODE;
    return open(WPX_NativePath(path).c_str(), native, mode);
}

int WPX_CloseFile(WPX_FILE_T file)
{
    return close(file);
}

int WPX_ReadFile(WPX_FILE_T file, void* buffer, size_t size, size_t* bytesRead)
{
    for (*bytesRead = 0; *bytesRead < size;)
    {
        const ssize_t count =
            TEMP_FAILURE_RETRY(read(file, static_cast<char*>(buffer) + *bytesRead, size - *bytesRead));
        if (count <= 0)
            return static_cast<int>(count);
        *bytesRead += count;
    }
    return 0;
}

int WPX_WriteFile(WPX_FILE_T file, const void* data, size_t size)
{
    for (size_t done = 0; done < size;)
    {
        const ssize_t count =
            TEMP_FAILURE_RETRY(write(file, static_cast<const char*>(data) + done, size - done));
        if (count <= 0)
            return -1;
        done += count;
    }
    return 0;
}

int WPX_FlushFile(WPX_FILE_T file)
{
    return fsync(file);
}

int WPX_FileStat(const char* path, WPX_FILE_INFO* info)
{
    struct stat status = {};
    if (stat(WPX_NativePath(path).c_str(), &status) != 0)
        return -1;
    *info = {static_cast<uint64_t>(status.st_size), S_ISDIR(status.st_mode)};
    return 0;
}

int WPX_AccessFile(const char* path)
{
    return access(WPX_NativePath(path).c_str(), F_OK);
}

int WPX_DeleteFile(const char* path)
{
    return unlink(WPX_NativePath(path).c_str());
}

int WPX_RenameFile(const char* from, const char* to)
{
    return rename(WPX_NativePath(from).c_str(), WPX_NativePath(to).c_str());
}

int WPX_CreateDirectory(const char* path)
{
    if (mkdir(WPX_NativePath(path).c_str(), ACCESSPERMS) == 0)
        return 0;
    WPX_FILE_INFO info{};
    return errno == EEXIST && WPX_FileStat(path, &info) == 0 && info.isFolder ? 0 : -1;
}
