// Whether a device can be reached directly, and who and where this machine is.
#include "api/Export.h"
#include "core/Address.h"
#include "core/Crypto.h"
#include "services/DevInfoMgr.h"
#include "services/OperationCodeMgr.h"
#include "services/StunInfoMgr.h"
#include "units/CorvaRecords.h"
#include "units/CorvaUnitMgr.h"
#include "units/GetHDSignUnitMgr.h"

static_assert(sizeof(ClearCacheParam) == 80 && offsetof(ClearCacheParam, kind) == 72);

namespace {
int CheckIsInLan(const char* clientId, const char* serial, const ServerAddr& device, const char* casIp,
                 int casPort)
{
    LOG_INFO("Check if in local area network (LAN)");
    OperationCodeInfo code = MakeOperationCodeInfo(serial);
    if (COperationCodeMgr::GetInstance().getOperationCodeAndKey(clientId, GetIpAddress(casIp), casPort,
                                                                &code) != 0)
    {
        LOG_ERROR("get operationcode error!");
        return -1;
    }
    if (!CDevInfoMgr::JudgeDevDirect(clientId, device, code))
    {
        LOG_INFO("get device info error");
        return -1;
    }
    return 0;
}

int CheckDeviceDirect(const char* clientId, const char* deviceJson, const char* serverJson)
{
    LOG_INFO("Check if device can connect directly");
    ServerAddr casServer{};
    DevAddrInfo device;
    if (ParserJsonServerInfo(serverJson, casServer) != 0 || ParserJsonDeviceInfo(deviceJson, device) != 0)
        return -1;

    uint32_t elapsedMs = 0;
    const DevNetInfo network = MakeDevNetInfo(clientId, casServer, device);
    return CDevInfoMgr::GetInstance().CheckDevSupportDirect(network, elapsedMs) > DirectStatus::NotDirect;
}

int ClearCache(const ClearCacheParam& param)
{
    const std::string text(FieldText(param.serial));
    const char* serial = param.single == 1 ? text.c_str() : nullptr;
    if (param.kind == QV_CACHE_DIRECT)
    {
        LOG_INFO("清理缓存中设备直连信息");
        CDevInfoMgr::GetInstance().ClearDevInfo(serial);
        return 0;
    }
    if (param.kind == QV_CACHE_REVERSE_DIRECT)
    {
        LOG_INFO("清理反向直连的设备信息");
        const auto& clear = CCorvaUnitMgr::GetInstance().GetCorvaAPI().Corva_ClearDeviceListOfReverseDirect;
        return clear ? clear(serial) : -1;
    }
    return Fail(QV_ERROR_BAD_ARGUMENT);
}

int WriteMachineIdentity(char* out)
{
    const std::optional<std::string> signature = GetHDSign();
    if (!signature)
    {
        LOG_ERROR("Get HDSign failed.");
        return -1;
    }
    const std::optional<std::string> name = CGetHDSignUnitMgr::GetInstance().GetComputerName();
    if (!name)
    {
        LOG_ERROR("Get Computer Name fialed.");
        return -1;
    }
    const std::optional<std::string> encodedName = Base64EncodeEx(*name);
    if (!encodedName)
    {
        LOG_ERROR("PC-NAME base64 encode failed. ssl_base64_encodeEx failed. computerName:%s",
                  Masked(*name).c_str());
        return -1;
    }

    WriteText(out, QV_HDSIGN_SIZE,
              FormatText(R"({"HDSign":"%s","ComputerName":"%s"})", signature->c_str(), encodedName->c_str()));
    LOG_INFO("HDSign:%s, ComputerName:%s", Masked(*signature).c_str(), Masked(*encodedName).c_str());
    return 0;
}
} // namespace

int QV_CheckIsInLanv17(const char* clientId, const char* serial, const char* deviceIp,
                       unsigned short devicePort, const char* casIp, int casPort)
{
    if (!clientId || !serial || !deviceIp || !casIp)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Guarded(
        [&] { return CheckIsInLan(clientId, serial, MakeServerAddr(deviceIp, devicePort), casIp, casPort); });
}

int QV_CheckDeviceDirect(const char* clientId, const char* deviceJson, const char* serverJson)
{
    if (!clientId || !deviceJson || !serverJson)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Guarded([&] { return CheckDeviceDirect(clientId, deviceJson, serverJson); });
}

int QV_CheckAllDeviceNetInfo(const char* devicesJson)
{
    if (!devicesJson)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Guarded([&] { return CDevInfoMgr::GetInstance().CheckAllDeviceNetInfo(devicesJson); });
}

int QV_ClearDeviceCacheInfo(const ClearCacheParam* param)
{
    if (!param)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Guarded([&] { return ClearCache(*param); });
}

int QV_GetClientInternetIP(char* out)
{
    return Guarded([&] {
        const std::string address = CStunInfoMgr::GetInstance().GetClientInternetIp();
        if (!out || address.empty())
            return -1;
        WriteText(out, QV_IP_ADDRESS_SIZE, address);
        return 0;
    });
}

int QV_QueryClientInternetIP(const char* serverIp, int port, char* out, int* outPort)
{
    if (!serverIp || port < 0 || !out)
        return -1;
    return Guarded([&] {
        int unwanted = 0;
        return CCorvaUnitMgr::GetInstance().QueryInternetAddress(serverIp, port, out,
                                                                 outPort ? outPort : &unwanted) == 0
                   ? 0
                   : -1;
    });
}

int QV_GetHDSign(char* out)
{
    if (!out)
        return -1;
    return Guarded([&] { return WriteMachineIdentity(out); });
}
