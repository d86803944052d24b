#pragma once

#include "units/Unit.h"

#include <Mergix.h>

#include <climits>
#include <cstdint>

struct MergixApi : CFunctionTable
{
    UNIT_FUNCTION(MERGIX_CreateHandle);
    UNIT_FUNCTION(MERGIX_DestroyHandle);
    UNIT_FUNCTION(MERGIX_Clip);
    UNIT_FUNCTION(MERGIX_AddToMergeList);
    UNIT_FUNCTION(MERGIX_MergeFileInList);
    UNIT_FUNCTION(MERGIX_ClearMergeList);
    UNIT_FUNCTION(MERGIX_Stop);
};

// The adapter of the record-file editor, which is loaded on first use and never unloaded. A call that the
// editor lacks sets QV_ERROR_FUNCTION_MISSING; one that fails is logged and sets QV_ERROR_LIBRARY_CALL.
class CMergixUnitMgr : public CUnit
{
public:
    static constexpr int kFunctionMissing = INT_MIN;

    CMergixUnitMgr();
    static CMergixUnitMgr& GetInstance() { return WPX_Immortal<CMergixUnitMgr>(); }

    bool LoadMergixUnitLib(const char* path) { return Load(path); }
    MergixApi& GetMergixAPI() { return m_api; }

    // Null on failure.
    void* CreateHandle();

    // The editor's result, which is 0 on success, or kFunctionMissing.
    int DestroyHandle(void* handle);
    int AddToMergeList(void* handle, const char* file, uint32_t begin, uint32_t end);
    int MergeFileInList(void* handle, const char* targetFile);
    int ClearMergeList(void* handle);
    int Stop(void* handle);

private:
    MergixApi m_api;
};
