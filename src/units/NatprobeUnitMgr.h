#pragma once

#include "units/Unit.h"

#include <natprobe.h>

#include <optional>
#include <string>

struct NatprobeApi : CFunctionTable
{
    UNIT_FUNCTION(Stun_Init);
    UNIT_FUNCTION(Stun_Finit);
    UNIT_FUNCTION(Stun_GetNATType);
    UNIT_FUNCTION(Stun_GetNATIP);
};

// The adapter of the STUN client. Every call into the client holds the load lock, so no two run at once and
// none during a load or an unload. A query whose function is missing sets QV_ERROR_FUNCTION_MISSING.
class CNatprobeUnitMgr : public CUnit
{
public:
    CNatprobeUnitMgr();
    static CNatprobeUnitMgr& GetInstance() { return WPX_Immortal<CNatprobeUnitMgr>(); }

    bool LoadNatprobeUnitLib(const char* path) { return Load(path); }
    bool UnloadNatprobeUnitLib() { return Unload(); }
    NatprobeApi& GetNatprobeAPI() { return m_api; }

    // The client's result, 0 for success; -1 when the function is missing.
    int GetNATType(const char* localIp, const char* firstIp, uint16_t firstPort, const char* secondIp,
                   uint16_t secondPort, int* natType);
    // The public address, when the client has found one.
    std::optional<std::string> GetNATIP();

private:
    bool Initialize() override { return InitLib() == 0; }
    void Finish() override { FiniLib(); }
    int InitLib();
    int FiniLib();

    NatprobeApi m_api;
};
