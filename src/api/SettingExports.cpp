// Process-wide settings and callbacks.
#include "api/Export.h"
#include "core/AuthenticationCallBack.h"
#include "core/MessageCallBack.h"
#include "services/LocalConfig_V17.h"
#include "services/StunInfoMgr.h"
#include "services/TokenMgr.h"
#include "services/VtmAddrMgr.h"
#include "units/CorvaUnitMgr.h"
#include "units/RendixUnitMgr.h"

int QV_GetLastError()
{
    return GetSDKLastError();
}

int QV_SetMessageHandler(MessageHandlerFunc handler, void* user)
{
    return Perform([&] { CMessageCallBack::GetInstance().SetMessageHandler(handler, user); });
}

int QV_SetFnGetTokenCallBack(GetTokenFunc callback, void* user)
{
    if (!callback)
        return REFUSE_ARGUMENTS("INFORMATION pointer ERROR");
    LOG_INFO("SetFnGetTokenCallBack");
    return Perform([&] { CTokenMgr::GetInstance().SetTokenCallBack(callback, user); });
}

int QV_SetFnGetTkTokenCallBack(GetTkTokenFunc callback, void* user)
{
    if (!callback)
        return REFUSE_ARGUMENTS("fnGetTkTokenCallBack is null");
    LOG_INFO("SetFnGetTkTokenCallBack");
    return Perform([&] { CTokenMgr::GetInstance().SetTkTokenCallBack(callback, user); });
}

int QV_SetAuthenticationCallBack(AuthenticationFunc callback, void* user)
{
    if (!callback)
        return REFUSE_ARGUMENTS("INFORMATION pointer ERROR");
    return Perform([&] { CAuthenticationCallBack::GetInstance().SetCallBack(callback, user); });
}

int QV_SetVideoVtmAddrCallBack(VtmAddrFunc callback)
{
    if (!callback)
    {
        LOG_ERROR("fSetVtmAddrsCallBack pointer NULL");
        return -1;
    }
    return Perform([&] { CVtmAddrMgr::GetInstance().SetCallBack(callback); });
}

int QV_SetSwitch(int type, bool value)
{
    if (type != QV_SWITCH_LOG && type != QV_SWITCH_SAVE_KEYS)
        return -1;

    LOG_INFO("type:%d, value:%d", type, value);
    return Perform([&] {
        if (type == QV_SWITCH_SAVE_KEYS)
            return CLocalConfig_V17::GetInstance().SetSaveSwitch(value);
        SetLogSwitch(value);
        if (const auto& setLogPrint = CCorvaUnitMgr::GetInstance().GetCorvaAPI().Corva_setLogPrint)
            setLogPrint(value, /*toFile=*/1);
    });
}

int QV_SetUserBufferSize(int session, unsigned /*size*/, bool /*flag*/)
{
    CallSession(session, [](CVantrel&) {});
    return 0;
}

int QV_SetDisplayBuf(unsigned count)
{
    return Perform([&] { CRendixUnitMgr::GetInstance().SetDisplayBufCount(count); });
}

int QV_SetSpecialInfo(const char* info, int type)
{
    if (type == QV_SPECIAL_INFO_SERVERS && info)
    {
        LOG_INFO("type:%d, info:%s", type, info);
        Guarded([&] { return CStunInfoMgr::GetInstance().SetServerInfo(info); });
    }
    return 0;
}

int QV_GetSpecialInfo()
{
    return 0;
}

int QV_SetP2PV3ConfigInfo(const char* configJson)
{
    if (!configJson)
        return REFUSE_ARGUMENTS("INFORMATION pointer ERROR, szConfigInfo:%p", configJson);
    return Guarded([&] { return CVantrelMgr::SetP2PV3ConfigInfo(configJson); });
}

int QV_SetP2pNat34Limit(unsigned limit)
{
    return Perform([&] {
        if (const auto& configure = CCorvaUnitMgr::GetInstance().GetCorvaAPI().Corva_SetIntConfigInfo)
            configure(CORVA_CONFIG_NAT34_LIMIT, static_cast<int>(limit));
    });
}
