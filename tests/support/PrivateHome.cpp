/*
 * Points the environment of this process, which later children inherit, at a fresh temporary
 * folder.
 */
#include "support/PrivateHome.h"

#include <cstdlib>
#include <filesystem>

bool EnterPrivateHome()
{
    std::string home = std::filesystem::temp_directory_path() / "vantrel-test-XXXXXX";
    // On failure the environment is still unchanged.
    if (!mkdtemp(home.data()))
        return false;
    for (const char* name :
         {"VANTREL_TEST_HOME", "HOME", "USERPROFILE", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        setenv(name, home.c_str(), 1);
    unsetenv("DISPLAY");
    return true;
}
