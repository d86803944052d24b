/*
 * Resolves a test's paths, most of them from VANTREL_TEST_HOME, which must be set first, and reads
 * and writes whole files.
 */
#include "support/Folders.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

fs::path LibFolder()
{
    // A program at /b/tests/run gives /b/lib.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "lib";
}

fs::path HomeFolder()
{
    return getenv("VANTREL_TEST_HOME");
}

fs::path LogFilePath()
{
    return HomeFolder() / "vantrel" / "vantrel.log";
}

fs::path MakeTempFolder()
{
    // mkdtemp replaces the X's in place, so this string becomes the new folder's name.
    std::string folder = HomeFolder() / "XXXXXX";
    if (!mkdtemp(folder.data()))
        throw std::runtime_error("cannot create " + folder);
    return folder;
}

std::string ReadFile(const fs::path& path)
{
    std::ostringstream content;
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

void WriteFile(const fs::path& path, std::string_view content)
{
    // The flush brings out a write error while the stream can still be tested.
    if (!(std::ofstream(path, std::ios::binary) << content << std::flush))
        throw std::runtime_error("cannot write " + path.string());
}
