#pragma once

#include "units/Unit.h"

#include <hostmark.h>

#include <optional>
#include <string>

struct HostmarkApi : CFunctionTable
{
    UNIT_FUNCTION(HD_GetHDSerial);
    UNIT_FUNCTION(HD_GetMACAddr);
    UNIT_FUNCTION(HD_GetComputerName);
    UNIT_FUNCTION(HD_GetHDSign);
};

// The adapter of the machine-signature library. Any thread may call it.
class CGetHDSignUnitMgr : public CUnit
{
public:
    CGetHDSignUnitMgr();
    static CGetHDSignUnitMgr& GetInstance() { return WPX_Immortal<CGetHDSignUnitMgr>(); }

    bool LoadGetHDSignUnitLib(const char* path) { return Load(path); }
    bool UnloadGetHDSignUnitLib() { return Unload(); }
    HostmarkApi& GetHostmarkAPI() { return m_api; }

    // None when the call fails, or, with QV_ERROR_FUNCTION_MISSING, when the library lacks it.
    std::optional<std::string> GetHDSign();
    std::optional<std::string> GetHDSerial();
    std::optional<std::string> GetMACAddr();
    std::optional<std::string> GetComputerName();

private:
    HostmarkApi m_api;
};

// The machine signature, which is a secret: the library's, or else the digest of whatever it tells of the
// disk serial and the MAC address. None only when that digest fails.
std::optional<std::string> GetHDSign();
