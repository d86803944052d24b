/*
 * Connects libFuzzer's two entry points to the target's SetUp and Fuzz, and holds the helpers that
 * targets share. The private home is entered before SetUp, which may already use it, and is
 * removed at exit. A broken promise aborts, which the fuzzer records as a crash.
 */
#include "support/Folders.h"
#include "support/PrivateHome.h"
#include "support/Target.h"

#include <wlog.h>

#include <atomic>
#include <cstdlib>
#include <numeric>

// The lines are still formatted, but writing them would take most of a run's time.
void WLOG_Write(int, const char*, const char*) {}

int LLVMFuzzerInitialize(int*, char***)
{
    Require(EnterPrivateHome(), "there is a folder for a home");
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(HomeFolder(), ignored);
    });
    SetUp();
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz({data, data + size});
    return 0;
}

// "a\n|b" gives "a" and "b". There is always at least one piece, empty for an empty input, so
// callers may use front() unchecked. The pieces view the input and must not outlive it.
std::vector<std::string_view> Pieces(std::string_view input)
{
    constexpr std::string_view kSeparator = "\n|";
    std::vector<std::string_view> pieces;
    for (size_t end = input.find(kSeparator); end != input.npos; end = input.find(kSeparator))
    {
        pieces.push_back(input.substr(0, end));
        input.remove_prefix(end + kSeparator.size());
    }
    pieces.push_back(input);
    return pieces;
}

void Touch(std::span<const uint8_t> bytes)
{
    // Kept in a static atomic, so that the reads have a use and calls from several threads do not
    // race.
    static std::atomic<unsigned> sum;
    sum += std::accumulate(bytes.begin(), bytes.end(), 0U);
}

void Require(bool holds, const char* promise)
{
    if (holds)
        return;
    fprintf(stderr, "It does not hold that %s.\n", promise);
    abort();
}
