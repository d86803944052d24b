#include "services/SwitchConfigMgr.h"

SwitchConfigMgr& SwitchConfigMgr::GetInstance()
{
    return WPX_Immortal<SwitchConfigMgr>();
}

int SwitchConfigMgr::GetSwitchConfig(SwitchConfigType type) const
{
    WPX_Guard guard(&m_lock);
    const auto found = m_switches.find(type);
    return found == m_switches.end() ? 0 : found->second;
}
