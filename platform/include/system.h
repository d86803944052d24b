// The system calls that the library makes beside the portable runtime's.
#pragma once

#include <annotations.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

PLATFORM_API uint32_t GetCurrentProcessId();
PLATFORM_API uint32_t GetCurrentThreadId();
// Milliseconds since the machine started; wraps after 49 days.
PLATFORM_API uint32_t GetTickCount();
// The system's error number of the calling thread's last failed call.
PLATFORM_API int GetLastError();

// The local calendar time of seconds since 1970; none when it cannot be expressed.
PLATFORM_API std::optional<std::tm> GetLocalCalendarTime(int64_t seconds);

enum class CodePage
{
    System = 0,
    Utf8 = 65001
};

// What is not valid in its encoding becomes U+FFFD.
PLATFORM_API std::u16string MultiByteToWideChar(CodePage codePage, std::string_view text);
PLATFORM_API std::string WideCharToMultiByte(CodePage codePage, std::u16string_view text);
// Whether the bytes look like little-endian UTF-16.
PLATFORM_API bool IsTextUnicode(std::string_view bytes);

// The module of that file name ("Vantrel.dll") if it is loaded, else null.
PLATFORM_API void* GetModuleHandleA(const char* fileName);
// The module's full file name; none on failure.
PLATFORM_API std::optional<std::string> GetModuleFileNameA(void* module);

// "USERPROFILE" is the user's home folder unless it is set.
PLATFORM_API std::optional<std::string> GetEnvironmentVariableA(const char* name);

enum class SpecialFolder
{
    InternetCache,
    State // logs
};

// The user's folder of that kind, created when it is missing; none when it cannot be had.
PLATFORM_API std::optional<std::string> SHGetSpecialFolderLocation(SpecialFolder folder);

// The bytes free to the caller on the file system that holds the path, which need not exist yet.
PLATFORM_API std::optional<uint64_t> GetDiskFreeSpaceExA(const std::string& path);

struct GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

// 0 on success.
PLATFORM_API int CoCreateGuid(GUID* guid);

enum class AdapterType : uint32_t
{
    Ethernet = 6,
    PointToPoint = 23,
    Wireless = 71
};

struct AdapterInfo
{
    std::string address;
    std::string mask;
    AdapterType type;
};

// Every IPv4 address of every network adapter that is up, the loopback aside. Empty on failure.
PLATFORM_API std::vector<AdapterInfo> GetAdaptersInfo();

// The word that all of the user's processes share which have loaded this library file. It starts at 0.
PLATFORM_API std::atomic<int32_t>& GetSharedSectionWord();
