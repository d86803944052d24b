#include "units/GetHDSignUnitMgr.h"

#include "core/Crypto.h"
#include "core/LastError.h"
#include "core/Text.h"

namespace {
constexpr UnitDescription kDescription{
    .loaderName = "CGetHDSignUnitMgr::LoadGetHDSignUnitLib",
    .unloaderName = "CGetHDSignUnitMgr::UnloadGetHDSignUnitLib",
    .loadError = QV_ERROR_LOAD_HOSTMARK,
    .alreadyLoaded = {"libhostmark.dll Already Load, m_iInitCount = %d"},
    .loadFailed = {"Load libhostmark.dll failed[syserr: %d]", LogLevel::Error},
    .loaded = {"libhostmark.dll Load Succ, m_iInitCount = %d"},
    .notLoaded = {"libhostmark.dll Not Load, m_iInitCount = %d"},
    .released = {"libhostmark.dll UnLoad, m_iInitCount = %d"},
    .unloaded = {"libhostmark.dll Unload FiniLib end, m_iInitCount = %d"},
};

template <class Function, class... MoreOutputs>
std::optional<std::string> AskText(const char* where, const Function& function, MoreOutputs... moreOutputs)
{
    if (!function)
    {
        SetSDKLastError(QV_ERROR_FUNCTION_MISSING);
        return std::nullopt;
    }
    char text[HD_TEXT_SIZE] = {};
    if (function(text, moreOutputs...) != 0)
    {
        LOG_INFO_AT(where, "调用%s接口出错", function.Name());
        return std::nullopt;
    }
    return std::string(FieldText(text));
}
} // namespace

CGetHDSignUnitMgr::CGetHDSignUnitMgr() : CUnit(kDescription, m_api) {}

std::optional<std::string> CGetHDSignUnitMgr::GetHDSign()
{
    return AskText(THIS_FUNCTION, m_api.HD_GetHDSign);
}

std::optional<std::string> CGetHDSignUnitMgr::GetHDSerial()
{
    char model[HD_TEXT_SIZE] = {};
    return AskText(THIS_FUNCTION, m_api.HD_GetHDSerial, model);
}

std::optional<std::string> CGetHDSignUnitMgr::GetMACAddr()
{
    return AskText(THIS_FUNCTION, m_api.HD_GetMACAddr);
}

std::optional<std::string> CGetHDSignUnitMgr::GetComputerName()
{
    return AskText(THIS_FUNCTION, m_api.HD_GetComputerName);
}

std::optional<std::string> GetHDSign()
{
    auto& unit = CGetHDSignUnitMgr::GetInstance();
    if (auto signature = unit.GetHDSign())
        return signature;

    const std::string serial = unit.GetHDSerial().value_or("");
    const std::string mac = unit.GetMACAddr().value_or("");
    std::string signature = Md5Text(FormatText("%s|%s", serial.c_str(), mac.c_str()));
    if (signature.empty())
    {
        LOG_ERROR("Hdsign md5 failed. ssl_md5_digest failed. serial:%s ,mac:%s", Masked(serial).c_str(),
                  Masked(mac).c_str());
        return std::nullopt;
    }
    // Without a disk serial, the address alone would give the signature away.
    const std::string shownMac = serial.empty() ? Masked(mac) : mac;
    LOG_INFO("serial:%s ,mac:%s ,HDSign:%s", Masked(serial).c_str(), shownMac.c_str(),
             Masked(signature).c_str());
    return signature;
}
