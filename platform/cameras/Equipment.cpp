/*
 * Works out how far a format has come from its start time and the clock at each read, so no thread
 * or timer has to finish it.
 */
#include "cameras/Equipment.h"

namespace cameras {
namespace {
constexpr int kComplete = 100;
}

std::optional<Equipment::Disk> Equipment::ReadDisk() const
{
    WPX_Guard guard(&m_lock);
    if (!m_hasDisk)
        return std::nullopt;
    // A pinned state hides even a format that is under way. It reads with progress 0, as does a
    // disk that was never formatted.
    if (m_pinnedState || !m_formatStart)
        return Disk{m_pinnedState.value_or(CORVA_DISK_NORMAL), 0};
    const auto elapsed = WPX_Clock::now() - *m_formatStart;
    if (elapsed >= kFormatDuration)
        return Disk{CORVA_DISK_NORMAL, kComplete};
    // Stays below 100, because a full duration has returned above: 1 s of the 3 s gives 33.
    return Disk{CORVA_DISK_FORMATTING, static_cast<int>(elapsed * kComplete / kFormatDuration)};
}

CorvaError Equipment::Format()
{
    WPX_Guard guard(&m_lock);
    const auto disk = ReadDisk();
    if (!disk)
        return CORVA_ERROR_NO_STORAGE;
    if (disk->state == CORVA_DISK_FORMATTING)
        return CORVA_ERROR_FORMATTING;
    m_formatStart = WPX_Clock::now();
    return CORVA_OK;
}

void Equipment::PinDiskState(int state)
{
    WPX_Guard guard(&m_lock);
    m_pinnedState = state;
}

void Equipment::RemoveDisk()
{
    WPX_Guard guard(&m_lock);
    m_hasDisk = false;
}

std::map<uint32_t, uint32_t> Equipment::Lights() const
{
    WPX_Guard guard(&m_lock);
    return m_lights;
}

void Equipment::SetLights(const std::map<uint32_t, uint32_t>& lights)
{
    WPX_Guard guard(&m_lock);
    for (const auto& [index, light] : lights)
        m_lights[index] = light;
}
} // namespace cameras
