#pragma once

#include <cstddef>
#include <ostream>

// What the process holds.
struct Holdings
{
    static Holdings Now();

    int threads = 0;
    int descriptors = 0; // without the log's, which is closed and opened as the log rotates
    size_t heapBytes = 0;
    size_t residentBytes = 0;
};

std::ostream& operator<<(std::ostream& out, const Holdings& holdings);
