#include "units/MergixUnitMgr.h"

#include "core/LastError.h"

namespace {

constexpr UnitDescription kDescription = {
    .loaderName = "CMergixUnitMgr::LoadMergixUnitLib",
    .loadError = QV_ERROR_LOAD_CAS, // the editor has no code of its own
    .alreadyLoaded = {"Mergix.dll Already Load, m_iInitCount = %d"},
    .loadFailed = {"Load Mergix failed[syserr: %d]", LogLevel::Error},
    .loaded = {"Mergix.dll Load Succ, m_iInitCount = %d"},
};

template <class Function, class... Arguments>
int Call(const char* where, const char* failureText, const Function& function, Arguments... arguments)
{
    if (!function)
    {
        SetSDKLastError(QV_ERROR_FUNCTION_MISSING);
        return CMergixUnitMgr::kFunctionMissing;
    }
    const int result = function(arguments...);
    if (result != MERGIX_OK)
    {
        LOG_ERROR_AT(where, "%s. hRet:%X", failureText, result);
        SetSDKLastError(QV_ERROR_LIBRARY_CALL);
    }
    return result;
}

} // namespace

CMergixUnitMgr::CMergixUnitMgr() : CUnit(kDescription, m_api) {}

void* CMergixUnitMgr::CreateHandle()
{
    if (!m_api.MERGIX_CreateHandle)
    {
        SetSDKLastError(QV_ERROR_FUNCTION_MISSING);
        return nullptr;
    }
    void* const handle = m_api.MERGIX_CreateHandle();
    if (!handle)
    {
        LOG_ERROR("调用Mergix接口 pMergix_CreateHandle出错");
        SetSDKLastError(QV_ERROR_LIBRARY_CALL);
    }
    return handle;
}

int CMergixUnitMgr::DestroyHandle(void* handle)
{
    return Call(THIS_FUNCTION, "调用Mergix接口 pMergix_DestroyHandle出错", m_api.MERGIX_DestroyHandle,
                handle);
}

int CMergixUnitMgr::AddToMergeList(void* handle, const char* file, uint32_t begin, uint32_t end)
{
    return Call(THIS_FUNCTION, "调用Mergix接口 pMergix_AddToMergeList出错", m_api.MERGIX_AddToMergeList,
                handle, file, begin, end);
}

int CMergixUnitMgr::MergeFileInList(void* handle, const char* targetFile)
{
    return Call(THIS_FUNCTION, "调用Mergix接口 pMergix_MergeFileInList出错", m_api.MERGIX_MergeFileInList,
                handle, targetFile);
}

int CMergixUnitMgr::ClearMergeList(void* handle)
{
    return Call(THIS_FUNCTION, "调用Mergix接口 pMergix_ClearMergeList出错", m_api.MERGIX_ClearMergeList,
                handle);
}

int CMergixUnitMgr::Stop(void* handle)
{
    return Call(THIS_FUNCTION, "调用Mergix接口 pMergix_Stop出错", m_api.MERGIX_Stop, handle);
}
