#include "services/OperationCodeMgr.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/TimePrint.h"
#include "units/CorvaRecords.h"
#include "units/CorvaUnitMgr.h"
#include "units/GetHDSignUnitMgr.h"

namespace {
// Built at load, because a command may need a fresh code before anybody has asked for a first one.
[[maybe_unused]] const COperationCodeMgr& g_builtAtLoad = COperationCodeMgr::GetInstance();
} // namespace

COperationCodeMgr::COperationCodeMgr()
{
    CCorvaUnitMgr::GetInstance().SetCodeRefetcher([](const char* clientId, OperationCodeInfo* info) {
        return GetInstance().ReGetOperationCode(clientId, info);
    });
}

int COperationCodeMgr::getOperationCodeAndKey(const std::string& clientId, const std::string& casIp,
                                              uint16_t casPort, OperationCodeInfo* info)
{
    const std::string serial(info ? FieldText(info->serial) : "");
    if (clientId.empty() || casIp.empty() || serial.empty())
    {
        LOG_ERROR("parameter invalid! clientId:%s, casIP:%s, serial:%s", Masked(clientId).c_str(),
                  casIp.c_str(), Masked(serial).c_str());
        return Fail(QV_ERROR_OPERATION_CODE_ARGUMENT,
                    "COperationCodeMgr::getOperationCodeAndKey parameter invalid!");
    }

    const ServerAddr server = MakeServerAddr(casIp, casPort);
    StoreServer(serial, server);
    if (FillFromCache(serial, *info))
    {
        LOG_TRACE("get Device HDsign Info!");
        return 0;
    }

    const auto signature = GetHDSign();
    if (!signature)
    {
        LOG_ERROR("Failed to get HdSign");
        return Fail(QV_ERROR_NO_MACHINE_SIGNATURE);
    }
    const int result = Fetch(server, clientId.c_str(), *signature, *info);
    if (result != 0)
        LOG_ERROR("%s, error:%d", "Failed to get hardware Hdsign", GetSDKLastError());
    return result;
}

int COperationCodeMgr::ReGetOperationCode(const char* clientId, OperationCodeInfo* info)
{
    const CTimePrint timer("重新获取操作码耗时");
    if (!clientId || !info)
    {
        LOG_ERROR("szClientId==NULL || info==NULL");
        return Fail(QV_ERROR_OPERATION_CODE_ARGUMENT,
                    "COperationCodeMgr::ReGetOperationCode: szClientId==NULL || info==NULL");
    }

    const std::string serial(FieldText(info->serial));
    const auto server = FindServer(serial);
    if (!server)
    {
        LOG_ERROR("%s: %.6s*** %s", "无法找到设备", serial.c_str(), "对应的CAS信息");
        return Fail(QV_ERROR_NO_CAS_SERVER, "无法找到设备：%.6s*** 对应的CAS信息", serial.c_str());
    }

    const auto signature = GetHDSign();
    if (!signature)
    {
        LOG_ERROR("获取特征码失败");
        return Fail(QV_ERROR_NO_MACHINE_SIGNATURE);
    }
    return Fetch(*server, clientId, *signature, *info);
}

void COperationCodeMgr::StoreServer(const std::string& serial, const ServerAddr& server)
{
    WPX_Guard guard(&m_serversLock);
    m_servers[serial] = server;
}

std::optional<ServerAddr> COperationCodeMgr::FindServer(const std::string& serial) const
{
    WPX_Guard guard(&m_serversLock);
    const auto found = m_servers.find(serial);
    if (found == m_servers.end())
        return std::nullopt;
    return found->second;
}

bool COperationCodeMgr::FillFromCache(const std::string& serial, OperationCodeInfo& info) const
{
    WPX_Guard guard(&m_codesLock);
    const auto found = m_codes.find(serial);
    if (found == m_codes.end())
        return false;
    CopyText(info.operationCode, FieldText(found->second.operationCode));
    CopyText(info.key, FieldText(found->second.key));
    return true;
}

int COperationCodeMgr::Fetch(const ServerAddr& server, const char* clientId,
                             const std::string& machineSignature, OperationCodeInfo& info)
{
    const char* const serials[] = {info.serial};
    OperationCodeInfo answer{};
    int count = 1;
    const int result = CCorvaUnitMgr::GetInstance().GetDevOperationCodeEx(
        server, clientId, machineSignature.c_str(), serials, /*serialCount=*/1, &answer, &count);
    if (result != 0)
        return result;

    info = answer;
    WPX_Guard guard(&m_codesLock);
    m_codes[std::string(FieldText(answer.serial))] = answer;
    return 0;
}
