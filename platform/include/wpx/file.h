// The runtime's files and folders. Include <wpx.h>.
#pragma once

#include <annotations.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

using WPX_FILE_T = int;
constexpr WPX_FILE_T WPX_INVALID_FILE = -1;

// How a file is opened.
constexpr uint32_t WPX_READ = 1;
constexpr uint32_t WPX_WRITE = 2;
constexpr uint32_t WPX_CREATE = 4;
constexpr uint32_t WPX_TRUNCATE = 16;
constexpr uint32_t WPX_BINARY = 32;

// Who may use a file that the open creates.
constexpr uint32_t WPX_ATTR_OWNER_ONLY = 1;
constexpr uint32_t WPX_ATTR_READ = 4096;
constexpr uint32_t WPX_ATTR_WRITE = 8192;

struct WPX_FILE_INFO
{
    uint64_t size;
    bool isFolder;
};

extern "C" {
PLATFORM_API WPX_FILE_T WPX_OpenFile(const char* path, uint32_t flags, uint32_t attributes);
PLATFORM_API int WPX_CloseFile(WPX_FILE_T file);
// Reads fewer bytes than asked only at the end of the file.
PLATFORM_API int WPX_ReadFile(WPX_FILE_T file, void* buffer, size_t size, size_t* bytesRead);
// Writes everything, or fails.
PLATFORM_API int WPX_WriteFile(WPX_FILE_T file, const void* data, size_t size);
// Returns once what was written is on the disk.
PLATFORM_API int WPX_FlushFile(WPX_FILE_T file);

PLATFORM_API int WPX_FileStat(const char* path, WPX_FILE_INFO* info);
// 0 when the file or folder exists.
PLATFORM_API int WPX_AccessFile(const char* path);
PLATFORM_API int WPX_DeleteFile(const char* path);
// Replaces what lies at the new path, in one step.
PLATFORM_API int WPX_RenameFile(const char* from, const char* to);
// Creates one level. A folder that is there already counts as success.
PLATFORM_API int WPX_CreateDirectory(const char* path);
}

// The path as the system and other libraries spell it.
PLATFORM_API std::string WPX_NativePath(std::string path);

// An owned open file.
class WPX_File
{
public:
    WPX_File() = default;
    WPX_File(WPX_File&& other) noexcept : m_file(std::exchange(other.m_file, WPX_INVALID_FILE)) {}
    WPX_File& operator=(WPX_File&& other) noexcept
    {
        if (this != &other)
        {
            Close();
            m_file = std::exchange(other.m_file, WPX_INVALID_FILE);
        }
        return *this;
    }
    ~WPX_File() { Close(); }

    // Opens a file to write it from the start.
    static WPX_File Create(const std::string& path, uint32_t attributes = WPX_ATTR_WRITE)
    {
        return WPX_File(WPX_OpenFile(path.c_str(), WPX_WRITE | WPX_CREATE | WPX_TRUNCATE, attributes));
    }

    static WPX_File OpenToRead(const std::string& path)
    {
        return WPX_File(WPX_OpenFile(path.c_str(), WPX_READ | WPX_BINARY, WPX_ATTR_READ));
    }

    explicit operator bool() const { return m_file != WPX_INVALID_FILE; }

    [[nodiscard]] bool Read(void* buffer, size_t size, size_t& bytesRead)
    {
        return WPX_ReadFile(m_file, buffer, size, &bytesRead) == 0;
    }
    [[nodiscard]] bool Write(const void* data, size_t size) { return WPX_WriteFile(m_file, data, size) == 0; }
    [[nodiscard]] bool Flush() { return WPX_FlushFile(m_file) == 0; }

    // False when the system reports, only now, that a write has failed.
    bool Close() { return !*this || WPX_CloseFile(std::exchange(m_file, WPX_INVALID_FILE)) == 0; }

private:
    explicit WPX_File(WPX_FILE_T file) : m_file(file) {}

    WPX_FILE_T m_file = WPX_INVALID_FILE;
};
