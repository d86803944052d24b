#pragma once

#include "core/BaseEngine.h"
#include "record/DownloadSession.h"

#include <vantrel/vantrel.h>

// The slots of the file downloads.
class CDownloadMgr : public CBaseEngine<CDownloadSession, QV_MAX_DOWNLOADS>
{
public:
    static CDownloadMgr& GetInstance() { return WPX_Immortal<CDownloadMgr>(); }
};
