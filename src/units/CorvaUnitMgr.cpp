// Loading, the error rule and the P2P server lists.
#include "units/CorvaUnitMgr.h"

#include "core/LastError.h"
#include "core/Text.h"

namespace {
constexpr UnitDescription kDescription{
    .loaderName = "CCorvaUnitMgr::LoadCorvaUnitLib",
    .unloaderName = "CCorvaUnitMgr::UnloadCorvaUnitLib",
    .loadError = QV_ERROR_LOAD_CAS,
    .pauseBeforeUnload = true,
    .alreadyLoaded = {"libCorva.dll Already Load, m_iInitCount = %d"},
    .loaded = {"libCorva.dll Load Succ, m_iInitCount = %d"},
    .notLoaded = {"libCorva.dll Not Load, m_iInitCount = %d"},
    .released = {"libCorva.dll UnLoad, m_iInitCount = %d"},
    .unloaded = {"libCorva.dll Unload FiniLib end, m_iInitCount = %d"},
};

constexpr char kCommonP2PServers[] = "common";
} // namespace

CCorvaUnitMgr::CCorvaUnitMgr() : CUnit(kDescription, m_api) {}

void CCorvaUnitMgr::OnLoadFailed(const char* /*path*/, int systemError)
{
    SetSDKLastErrorMsg(FormatText("In function %s, Load libCorva failed, system error is %d",
                                  kDescription.loaderName, systemError));
}

int CCorvaUnitMgr::InitLib()
{
    if (!m_api.Corva_InitLib)
        return FailMissing(THIS_FUNCTION);
    if (m_api.Corva_InitLib() == 0)
        return 0;
    LOG_INFO("调用LIBCORVA接口出错");
    return -1;
}

int CCorvaUnitMgr::FiniLib()
{
    if (!m_api.Corva_FiniLib)
        return FailMissing(THIS_FUNCTION);
    m_api.Corva_FiniLib();
    return 0;
}

int CCorvaUnitMgr::GetLibLastError()
{
    if (m_api.Corva_GetLastError)
        return m_api.Corva_GetLastError() + QV_ERROR_BASE_CAS;
    FailMissing(THIS_FUNCTION);
    return QV_ERROR_NONE;
}

void CCorvaUnitMgr::GetLastDetailError(int* subError, int* sslError, int* sysError)
{
    if (m_api.Corva_GetLastDetailError)
        m_api.Corva_GetLastDetailError(subError, sslError, sysError);
    else
        FailMissing(THIS_FUNCTION);
}

int CCorvaUnitMgr::FailMissing(const char* name)
{
    return Fail(QV_ERROR_FUNCTION_MISSING, "In function %s, func is not loaded", name);
}

int CCorvaUnitMgr::Conclude(const Operation& operation, int result)
{
    const bool failed = operation.failure == Operation::NonZero    ? result != 0
                        : operation.failure == Operation::Negative ? result < 0
                                                                   : result == -1;
    if (!failed)
    {
        if (operation.clearsError)
        {
            SetSDKLastError(QV_ERROR_NONE);
            SetSDKLastErrorMsg({});
        }
        return result;
    }

    const int code = GetLibLastError();
    int subError = 0;
    int sslError = 0;
    int sysError = 0;
    GetLastDetailError(&subError, &sslError, &sysError);
    std::string detail =
        FormatText("In function %s, %siErrorNo = %d, iSubError = %d, iSslError = %d, iSysError = %d",
                   operation.name, operation.peer.c_str(), code, subError, sslError, sysError);
    LOG_ERROR_AT(operation.name, "%s%s", operation.logPrefix, detail.c_str());
    SetSDKLastError(code);
    SetSDKLastErrorMsg(std::move(detail));
    return result;
}

void CCorvaUnitMgr::SetP2PConfig(const std::string& serial, std::vector<ServerAddr> servers)
{
    WPX_Guard guard(&m_p2pServersLock);
    m_p2pServers[serial] = std::move(servers);
}

bool CCorvaUnitMgr::GetP2PConfig(const std::string& serial, std::vector<ServerAddr>& servers) const
{
    WPX_Guard guard(&m_p2pServersLock);
    auto found = m_p2pServers.find(serial);
    if (found == m_p2pServers.end())
        found = m_p2pServers.find(kCommonP2PServers);
    if (found == m_p2pServers.end())
        return false;
    servers = found->second;
    return true;
}
