#include "units/NatprobeUnitMgr.h"

#include "core/LastError.h"
#include "core/Text.h"

namespace {
constexpr UnitDescription kDescription{
    .loaderName = "CNatprobeUnitMgr::LoadNatprobeUnitLib",
    .unloaderName = "CNatprobeUnitMgr::UnloadNatprobeUnitLib",
    .loadError = QV_ERROR_LOAD_STUN,
    .pauseBeforeUnload = true,
    .alreadyLoaded = {"libnatprobe.dll Already Load, m_iInitCount = %d"},
    .loadFailed = {"Load libNatprobe failed[syserr: %d]", LogLevel::Error},
    .loaded = {"libnatprobe.dll Load Succ, m_iInitCount = %d"},
    .notLoaded = {"libnatprobe.dll Not Load, m_iInitCount = %d"},
    .released = {"libnatprobe.dll Unload, m_iInitCount = %d"},
    .unloaded = {"libnatprobe.dll Unload, m_iInitCount = %d"},
};
} // namespace

CNatprobeUnitMgr::CNatprobeUnitMgr() : CUnit(kDescription, m_api) {}

int CNatprobeUnitMgr::InitLib()
{
    if (!m_api.Stun_Init)
        return Fail(QV_ERROR_INIT_FUNCTION_MISSING);
    return m_api.Stun_Init() != 0 ? 0 : Fail(QV_ERROR_STUN_INIT);
}

int CNatprobeUnitMgr::FiniLib()
{
    if (!m_api.Stun_Finit)
        return Fail(QV_ERROR_INIT_FUNCTION_MISSING);
    m_api.Stun_Finit();
    return 0;
}

int CNatprobeUnitMgr::GetNATType(const char* localIp, const char* firstIp, uint16_t firstPort,
                                 const char* secondIp, uint16_t secondPort, int* natType)
{
    WPX_Guard guard(&LoadLock());
    if (!m_api.Stun_GetNATType)
        return Fail(QV_ERROR_FUNCTION_MISSING);
    return m_api.Stun_GetNATType(localIp, firstIp, firstPort, secondIp, secondPort, natType);
}

std::optional<std::string> CNatprobeUnitMgr::GetNATIP()
{
    WPX_Guard guard(&LoadLock());
    if (!m_api.Stun_GetNATIP)
    {
        Fail(QV_ERROR_FUNCTION_MISSING);
        return std::nullopt;
    }
    char address[STUN_ADDRESS_SIZE]{};
    if (m_api.Stun_GetNATIP(address) == 0)
        return std::nullopt;
    return std::string(FieldText(address));
}
