// Whether the library runs: from the end of a successful start to the beginning of its finish.
#pragma once

#include <atomic>

// No background thread of the library starts outside a run. A starter reads the mark under the lock that
// guards its thread; the finish clears it before it takes those locks to stop the threads, so no thread
// starts behind the finish's back.
class CLibraryRun
{
public:
    static bool Runs() { return Mark().load(); }
    static void Set(bool runs) { Mark() = runs; }

private:
    static std::atomic<bool>& Mark()
    {
        static std::atomic<bool> runs = false;
        return runs;
    }
};
