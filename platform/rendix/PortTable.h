#pragma once

#include "rendix/Port.h"

namespace rendix {

// The numbered ports, their last errors, and which of them has the sound. Its lock comes before a port's.
class PortTable
{
public:
    Rndx_Error Take(int& number);
    Rndx_Error Free(int number);

    // Null for a free port, and for a number that is none.
    std::shared_ptr<Port> Find(int number) const;

    // Each thread's own, so that a failure elsewhere does not replace the one that a caller is about to read.
    // Calls without a port share one last error.
    static void SetLastError(int number, Rndx_Error error) { LastErrors()[ErrorSlot(number)] = error; }
    static Rndx_Error LastError(int number) { return LastErrors()[ErrorSlot(number)]; }

    // Null silences all.
    void GiveSoundTo(const std::shared_ptr<Port>& port);

private:
    static bool IsPort(int number) { return number >= 0 && number < RNDX_MAX_PORTS; }
    static int ErrorSlot(int number) { return IsPort(number) ? number : RNDX_MAX_PORTS; }
    static std::array<Rndx_Error, RNDX_MAX_PORTS + 1>& LastErrors();

    mutable WPX_Mutex m_lock;
    std::array<std::shared_ptr<Port>, RNDX_MAX_PORTS> m_ports GUARDED_BY(m_lock);
    int m_next GUARDED_BY(m_lock) = 0;
    std::weak_ptr<Port> m_audible GUARDED_BY(m_lock);
};

} // namespace rendix
