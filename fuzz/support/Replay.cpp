// Takes libFuzzer's place: runs the target once on each file that is named.
#include "support/Folders.h"
#include "support/Target.h"

int main(int argc, char** argv)
{
    Require(argc > 1, "there is an input");
    LLVMFuzzerInitialize(&argc, &argv);
    for (const char* path : std::span(argv + 1, argv + argc))
    {
        puts(path);
        fflush(stdout);
        Require(std::filesystem::is_regular_file(path), "the input is a file");
        Fuzz(ReadFile(path));
    }
}
