/*
 * Measures the process's threads, descriptors, heap and resident memory through /proc and the
 * allocator, so that a caller can compare two moments and see what was not given back.
 */
#include "stress/Holdings.h"

#include "support/Folders.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

// The sanitizers have an allocator of their own.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" __attribute__((weak)) size_t __sanitizer_get_current_allocated_bytes();

namespace {
namespace fs = std::filesystem;

constexpr size_t kKiB = 1024;

size_t HeapBytes()
{
    if (__sanitizer_get_current_allocated_bytes)
        return __sanitizer_get_current_allocated_bytes();
    malloc_trim(0);
    // Blocks mapped on their own are not part of uordblks, so hblkhd is added. The trim before it
    // also lowers the resident figure, which Now reads afterwards.
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

size_t ResidentBytes()
{
    size_t mappedPages = 0;
    size_t residentPages = 0;
    std::ifstream("/proc/self/statm") >> mappedPages >> residentPages;
    return residentPages * getpagesize();
}
} // namespace

Holdings Holdings::Now()
{
    Holdings holdings{.heapBytes = HeapBytes(), .residentBytes = ResidentBytes()};
    holdings.threads = static_cast<int>(std::distance(fs::directory_iterator("/proc/self/task"), {}));
    // The listing includes the descriptor it is read through, which adds the same one to every
    // count and so cancels out in comparisons.
    for (const fs::directory_entry& descriptor : fs::directory_iterator("/proc/self/fd"))
    {
        std::error_code ignored;
        holdings.descriptors += read_symlink(descriptor.path(), ignored).stem() != LogFilePath().stem();
    }
    return holdings;
}

std::ostream& operator<<(std::ostream& out, const Holdings& holdings)
{
    out << holdings.threads << " threads, " << holdings.descriptors << " descriptors, ";
    if (Holdings::kHeapIsCounted)
        out << holdings.heapBytes / kKiB << " KiB of heap, ";
    return out << holdings.residentBytes / kKiB << " KiB resident";
}
