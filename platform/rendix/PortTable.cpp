#include "rendix/PortTable.h"

namespace rendix {

std::array<Rndx_Error, RNDX_MAX_PORTS + 1>& PortTable::LastErrors()
{
    thread_local std::array<Rndx_Error, RNDX_MAX_PORTS + 1> errors{};
    return errors;
}

Rndx_Error PortTable::Take(int& number)
{
    // In turn, so that a late call with the number of a freed port seldom reaches its next user.
    WPX_Guard guard(&m_lock);
    for (int tries = 0; tries < RNDX_MAX_PORTS; ++tries)
    {
        const int candidate = std::exchange(m_next, (m_next + 1) % RNDX_MAX_PORTS);
        if (m_ports[candidate])
            continue;
        m_ports[candidate] = std::make_shared<Port>(candidate);
        SetLastError(candidate, RNDX_OK);
        number = candidate;
        return RNDX_OK;
    }
    return RNDX_ERROR_NO_PORT;
}

Rndx_Error PortTable::Free(int number)
{
    const auto port = Find(number);
    if (!port)
        return RNDX_ERROR_ORDER;

    // The number stays taken until the last callback that names it has returned.
    port->Retire();
    WPX_Guard guard(&m_lock);
    if (m_ports[number] == port)
        m_ports[number].reset();
    return RNDX_OK;
}

std::shared_ptr<Port> PortTable::Find(int number) const
{
    WPX_Guard guard(&m_lock);
    return IsPort(number) ? m_ports[number] : nullptr;
}

void PortTable::GiveSoundTo(const std::shared_ptr<Port>& port)
{
    WPX_Guard guard(&m_lock);
    if (const auto previous = std::exchange(m_audible, port).lock())
        previous->Set(&PortState::audible, false);
    if (port)
        port->Set(&PortState::audible, true);
}

} // namespace rendix
