#pragma once

#include <wpx.h>

#include <map>

enum class SwitchConfigType : int
{
    DelayedSwitch = 1,           // on or off: wait before a preview leaves the relay
    SwitchDelaySeconds = 2,      // how long
    OtherSwitchDelaySeconds = 3, // how long, for the sessions that choose this one
};

// The process-wide table of numeric switches for a preview's move from the relay. Nothing writes the table,
// so every switch is off and no session has to ask. Any thread may use it.
class SwitchConfigMgr
{
public:
    static SwitchConfigMgr& GetInstance();

    // The switch's value; 0 when it has none.
    int GetSwitchConfig(SwitchConfigType type) const;

private:
    mutable WPX_Mutex m_lock;
    std::map<SwitchConfigType, int> m_switches GUARDED_BY(m_lock);
};
