#pragma once

#include "core/BaseEngine.h"
#include "record/CloudUploadSession.h"

#include <vantrel/vantrel.h>

// The slots of the uploads. The host never frees one, so a slot is used again only when all are taken.
class CCloudUploadMgr : public CBaseEngine<CCloudUploadSession, QV_MAX_UPLOADS>
{
public:
    static CCloudUploadMgr& GetInstance() { return WPX_Immortal<CCloudUploadMgr>(); }

    // As CreateSession, but when no slot is free those of the finished uploads are freed first.
    int CreateOrReclaimSession(int* outIndex);

private:
    bool IsFinished(int index);

    WPX_Mutex m_reclaimLock; // no new upload gets into a slot between its test and its freeing
};
