#pragma once

#include <cstddef>
#include <ostream>

// What the process holds.
struct Holdings
{
    static Holdings Now();

    // The thread sanitizer's count of allocated bytes merges each thread's share late, and has been seen to
    // read 0 while the library's tables were plainly allocated, so under it the heap is not weighed.
#if defined(__has_feature)
    static constexpr bool kHeapIsCounted = !__has_feature(thread_sanitizer);
#else
    static constexpr bool kHeapIsCounted = true;
#endif

    int threads = 0;
    int descriptors = 0; // without the log's, which is closed and opened as the log rotates
    size_t heapBytes = 0;
    size_t residentBytes = 0;
};

std::ostream& operator<<(std::ostream& out, const Holdings& holdings);
