// What the benchmarks read: time, processor time, memory and allocations.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using Milliseconds = std::chrono::duration<double, std::milli>;
using Seconds = std::chrono::duration<double>;

template <class Work>
Milliseconds TimeOf(Work work)
{
    const auto began = std::chrono::steady_clock::now();
    work();
    return std::chrono::steady_clock::now() - began;
}

Milliseconds Median(std::vector<Milliseconds> times);

// Of this process, or with RUSAGE_CHILDREN of the programs that it has waited for.
Seconds ProcessorTime(int who = RUSAGE_SELF);

// The percentage of one core that this process uses while the caller sleeps that long.
double CoreShareDuring(Seconds duration);

// In MiB. "Rss" counts every resident page; "Pss" shares a page out among the processes that map it.
double Memory(pid_t process, const std::string& kind);

// The calls of operator new in this process so far.
uint64_t Allocations();
