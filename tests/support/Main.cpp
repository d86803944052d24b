#include "support/Folders.h"
#include "support/PrivateHome.h"

#include <gmock/gmock.h>

#include <cstdlib>

// Every test program has a home of its own, so that it touches nothing of the user's and several can run at
// once. A program that a test starts shares its parent's. The home of a failed run stays, with the log in it.
int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    if (getenv("VANTREL_TEST_HOME"))
        return RUN_ALL_TESTS();

    if (!EnterPrivateHome())
        return EXIT_FAILURE;

    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    if (result == 0)
        std::filesystem::remove_all(HomeFolder(), ignored);
    else
        printf("The log is %s\n", LogFilePath().c_str());
    return result;
}
