#pragma once

#include <corva.h>
#include <wpx.h>

#include <map>
#include <optional>

namespace cameras {
// What the device commands change in a camera: its one disk and its lights. For any thread.
class PLATFORM_API Equipment
{
public:
    static constexpr auto kFormatDuration = 3s;

    struct Disk
    {
        int state;
        int formatProgress;
    };

    // Nothing when the camera has no disk.
    std::optional<Disk> ReadDisk() const;
    CorvaError Format();
    void PinDiskState(int state);
    void RemoveDisk();

    std::map<uint32_t, uint32_t> Lights() const;
    // Lights that are not named stay as they are.
    void SetLights(const std::map<uint32_t, uint32_t>& lights);

private:
    mutable WPX_Mutex m_lock;
    bool m_hasDisk GUARDED_BY(m_lock) = true;
    std::optional<int> m_pinnedState GUARDED_BY(m_lock);
    std::optional<WPX_Clock::time_point> m_formatStart GUARDED_BY(m_lock);
    std::map<uint32_t, uint32_t> m_lights GUARDED_BY(m_lock);
};
} // namespace cameras
