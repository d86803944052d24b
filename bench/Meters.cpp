/*
 * Counts allocations and reads clocks and kernel counters for the benchmarks. The allocation count
 * and the processor time are running totals, so a cost is the difference of two readings.
 */
#include "Meters.h"

#include "support/Folders.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace {
std::atomic<uint64_t> g_allocations = 0;
} // namespace

// Replaces the operator for the library and the stand-ins too.
void* operator new(size_t size)
{
    // Relaxed, since the count orders no other memory.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = malloc(size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    free(memory);
}

uint64_t Allocations()
{
    return g_allocations;
}

Milliseconds Median(std::vector<Milliseconds> times)
{
    // The two middle indexes are 10 and 9 for 20 times, and both 3 for 7. At least one time is
    // needed.
    std::sort(times.begin(), times.end());
    return (times[times.size() / 2] + times[(times.size() - 1) / 2]) / 2;
}

Seconds ProcessorTime(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    // The microseconds may add up to more than a second: 700,000 and 600,000 simply become 1.3 s.
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

double CoreShareDuring(Seconds duration)
{
    const Seconds before = ProcessorTime();
    // The share is taken of the measured sleep, as sleep_for may last longer than asked.
    const Seconds slept = TimeOf([&] { std::this_thread::sleep_for(duration); });
    return 100 * (ProcessorTime() - before) / slept;
}

double Memory(pid_t process, const std::string& kind)
{
    constexpr double kKibPerMib = 1024;
    const std::string totals = ReadFile("/proc/" + std::to_string(process) + "/smaps_rollup");
    // The line break keeps "Pss:" from matching inside "SwapPss:".
    const std::string label = "\n" + kind + ":";
    return std::stod(totals.substr(totals.find(label) + label.size())) / kKibPerMib;
}
