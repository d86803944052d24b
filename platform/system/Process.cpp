// The process, its modules and its identifiers.
#include <system.h>
#include <wpx.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

namespace {
using SharedWord = std::atomic<int32_t>;
static_assert(SharedWord::is_always_lock_free);

// Names the library's file whatever path it was loaded by.
std::string SharedSectionPath()
{
    struct stat library = {};
    if (const auto file = GetModuleFileNameA(GetModuleHandleA("Vantrel.dll")))
        stat(file->c_str(), &library);
    return GetEnvironmentVariableA("XDG_RUNTIME_DIR").value_or("/dev/shm") + "/vantrel-" +
           std::to_string(geteuid()) + "-" + std::to_string(library.st_dev) + "-" +
           std::to_string(library.st_ino);
}

SharedWord* MapSharedWord()
{
    const int file =
        open(SharedSectionPath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (file < 0)
        return nullptr;
    // The folder may be open to all, and another user could shrink a file of theirs under the mapping.
    struct stat status = {};
    void* mapping = MAP_FAILED;
    if (fstat(file, &status) == 0 && status.st_uid == geteuid() &&
        posix_fallocate(file, 0, sizeof(SharedWord)) == 0)
        mapping = mmap(nullptr, sizeof(SharedWord), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    close(file);
    return mapping == MAP_FAILED ? nullptr : static_cast<SharedWord*>(mapping);
}
} // namespace

uint32_t GetCurrentProcessId()
{
    return getpid();
}

uint32_t GetCurrentThreadId()
{
    return gettid();
}

uint32_t GetTickCount()
{
    return WPX_GetTimeTick();
}

int GetLastError()
{
    return errno;
}

std::optional<std::tm> GetLocalCalendarTime(int64_t seconds)
{
    const time_t time = seconds;
    std::tm calendar{};
    return localtime_r(&time, &calendar) ? std::optional(calendar) : std::nullopt;
}

void* GetModuleHandleA(const char* fileName)
{
    const std::string name = "lib" + std::filesystem::path(fileName).stem().string() + ".so";
    void* const module = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (module)
        dlclose(module); // the handle holds no reference
    return module;
}

std::optional<std::string> GetModuleFileNameA(void* module)
{
    // The origin is absolute even when the module was loaded by a relative path.
    char folder[PATH_MAX] = {};
    link_map* entry = nullptr;
    if (!module || dlinfo(module, RTLD_DI_LINKMAP, &entry) != 0 ||
        dlinfo(module, RTLD_DI_ORIGIN, folder) != 0)
        return std::nullopt;
    return std::filesystem::path(folder) / std::filesystem::path(entry->l_name).filename();
}

int CoCreateGuid(GUID* guid)
{
    if (getrandom(guid, sizeof(*guid), 0) != sizeof(*guid))
        return -1;
    guid->Data3 = (guid->Data3 & 0x0fff) | 0x4000;   // version 4: random
    guid->Data4[0] = (guid->Data4[0] & 0x3f) | 0x80; // the standard variant
    return 0;
}

std::atomic<int32_t>& GetSharedSectionWord()
{
    static SharedWord unshared = 0;
    static SharedWord* const shared = MapSharedWord();
    return shared ? *shared : unshared;
}
