#include "record/CloudUploadMgr.h"

int CCloudUploadMgr::CreateOrReclaimSession(int* outIndex)
{
    WPX_Guard guard(&m_reclaimLock);
    if (CreateSession(outIndex) == 0)
        return 0;
    for (int index = 0; index < kSlots; ++index)
    {
        if (IsFinished(index))
            DestroySession(index);
    }
    return CreateSession(outIndex);
}

bool CCloudUploadMgr::IsFinished(int index)
{
    const auto session = GetSession(index);
    return session && session->IsFinished();
}
