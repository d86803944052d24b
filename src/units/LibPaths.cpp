#include "units/LibPaths.h"

#include "core/Files.h"
#include "core/Log.h"
#include "core/Text.h"

#include <wpx.h>

#include <algorithm>
#include <optional>

namespace {
constexpr size_t kLongestPath = 271;

struct LibFolder
{
    WPX_Mutex lock;
    std::optional<std::string> path GUARDED_BY(lock);
};

std::string LibPath(const char* where, const char* fileName)
{
    auto& folder = WPX_Immortal<LibFolder>();
    WPX_Guard guard(&folder.lock);
    std::string path = folder.path ? FormatText("%s\\%s", folder.path->c_str(), fileName) : fileName;
    if (path.size() > kLongestPath)
    {
        LOG_ERROR_AT(where, "The path is too long: %s", path.c_str());
        return {};
    }
    LOG_INFO_AT(where, "%s", path.c_str());
    return path;
}
} // namespace

void InitLibPaths(const char* folder)
{
    std::optional<std::string> path = IsEmpty(folder) ? GetOwnLibraryFolder() : folder;
    if (path)
    {
        std::replace(path->begin(), path->end(), '/', '\\');
        if (path->ends_with('\\'))
            path->pop_back();
    }
    auto& chosen = WPX_Immortal<LibFolder>();
    WPX_Guard guard(&chosen.lock);
    chosen.path = std::move(path);
}

std::string GetRendixLibPath()
{
    return LibPath(THIS_FUNCTION, "Rendix.dll");
}

std::string GetMuxoraLibPath()
{
    return LibPath(THIS_FUNCTION, "Muxora.dll");
}

std::string GetNatprobeLibPath()
{
    return LibPath(THIS_FUNCTION, "libnatprobe.dll");
}

std::string GetCorvaLibPath()
{
    return LibPath(THIS_FUNCTION, "libCorva.dll");
}

std::string GetGetHDSignLibPath()
{
    return LibPath(THIS_FUNCTION, "libhostmark.dll");
}

std::string GetVocraLibPath()
{
    return LibPath(THIS_FUNCTION, "vocra_lib.dll");
}

std::string GetAnalyzeClientLibPath()
{
    return LibPath(THIS_FUNCTION, "Parsivo.dll");
}

std::string GetMergixLibPath()
{
    return LibPath(THIS_FUNCTION, "Mergix.dll");
}

std::string GetWQVtduClientLibByVtduPath()
{
    return LibPath(THIS_FUNCTION, "libquenta.dll");
}
