#include "services/VtmAddrMgr.h"

#include "core/HostCallScope.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Text.h"
#include "params/JsonReader.h"

#include <wpx.h>

CVtmAddrMgr& CVtmAddrMgr::GetInstance()
{
    return WPX_Immortal<CVtmAddrMgr>();
}

CVtmAddrMgr::CVtmAddrMgr()
{
    LOG_INFO("CVtmAddrMgr::CVtmAddrMgr()");
}

bool CVtmAddrMgr::SynGetVtmAddr(const std::string& serial, int channel, std::vector<VtmAddr>& addresses) const
{
    const VtmAddrFunc callback = m_fnGetVtmAddr;
    if (!callback)
    {
        LOG_ERROR("m_fnGetVtmAddr is null");
        return false;
    }

    char answer[QV_VTM_ANSWER_SIZE] = {};
    if (const CHostCallScope scope; callback(serial.c_str(), channel, answer) != 0)
    {
        LOG_ERROR("GetVtmAddr ERROR");
        return false;
    }

    if (Json::Value root; ParseJson(FieldText(answer), root))
        ReadVtmBackups(CJsonReader(root), addresses);
    LOG_ERROR("GetVtmAddr stVecVtmAddr size =%d", static_cast<int>(addresses.size()));
    return true;
}
