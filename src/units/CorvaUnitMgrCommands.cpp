// The device commands, and the ways in which they are sent again.
#include "units/CorvaUnitMgr.h"

#include "core/LastError.h"
#include "core/Text.h"

#include <algorithm>

namespace {
constexpr int kMaxSends = 2;
constexpr int kBasicInfoTimeoutMs = 500;
constexpr bool kViaServer = true;

constexpr int kFinalErrors[] = {
    QV_ERROR_CAS_6,  QV_ERROR_CAS_7, QV_ERROR_CAS_37, QV_ERROR_CAS_70, QV_ERROR_CAS_DEVICE_UNAVAILABLE,
    QV_ERROR_CAS_122};

bool IsCodeExpired(int error)
{
    return error == QV_ERROR_CAS_OPERATION_CODE || error == QV_ERROR_CAS_OPERATION_KEY;
}
} // namespace

bool CCorvaUnitMgr::CheckRetryError(int code)
{
    if (std::ranges::count(kFinalErrors, code) == 0)
        return false;
    LOG_ERROR("ErrorCode: %d", code);
    return true;
}

void CCorvaUnitMgr::setStopSend()
{
    m_activeExit = true;
    LOG_INFO("%s: %d", "Set active exit flag", 1);
}

bool CCorvaUnitMgr::IsStopRequested() const
{
    if (!m_activeExit)
        return false;
    LOG_INFO("主动退出标志为 true ,跳出重试循环");
    return true;
}

int CCorvaUnitMgr::Send(const Command& command)
{
    const ServerAddr server = command.server;
    const OperationCodeInfo code = command.code;
    return command.send(&server, &code);
}

bool CCorvaUnitMgr::RefetchCode(const Command& command, int error)
{
    if (command.beforeRefetch)
        command.beforeRefetch(error);
    std::string detail = GetSDKLastErrorMsg();
    const CodeRefetcher refetcher = m_refetcher;
    if (!refetcher || refetcher(command.clientId, &command.code) != 0)
        return false;
    if (command.afterRefetch)
        command.afterRefetch();

    // The fetch has cleared the failure, which stands unless another send follows.
    SetSDKLastError(error);
    SetSDKLastErrorMsg(std::move(detail));
    return true;
}

int CCorvaUnitMgr::SendWithRetry(const Command& command)
{
    m_activeExit = false;
    if (!command.function)
        return FailMissing(command.operation.name);

    int result = -1;
    for (int sends = 1; sends <= kMaxSends && !IsStopRequested(); ++sends)
    {
        result = Send(command);
        LOG_INFO_AT(command.operation.name,
                    "Send Command times: %d, retry times: %d. Is transfer by CAS: true, result: iRet = %d",
                    sends, sends - 1, result);
        if (Conclude(command.operation, result) == 0)
            break;
        const int error = GetSDKLastError();
        if (CheckRetryError(error) || (IsCodeExpired(error) && !RefetchCode(command, error)))
            break;
    }
    return result;
}

int CCorvaUnitMgr::SendWithFreshCode(const Command& command)
{
    if (!command.function)
        return FailMissing(command.operation.name);

    const int result = Conclude(command.operation, Send(command));
    if (result == 0)
        return 0;
    const int error = GetSDKLastError();
    if (!IsCodeExpired(error) || !RefetchCode(command, error))
        return result;
    return Conclude({command.operation.name}, Send(command));
}

int CCorvaUnitMgr::FormatDisk(const ServerAddr& server, const char* clientId, OperationCodeInfo& code,
                              uint32_t disk)
{
    const auto& function = m_api.Corva_FormatDisk;
    const auto send = [&](auto* to, auto* with) { return function(to, clientId, with, disk, kViaServer); };
    return SendWithRetry({{THIS_FUNCTION}, function, clientId, server, code, send});
}

int CCorvaUnitMgr::GetDevStorageStatus(const char* clientId, const ServerAddr& server,
                                       OperationCodeInfo& code, V17DiskStatus* disks, int* count,
                                       int* formatProgress)
{
    const auto& function = m_api.Corva_GetDevStorageStatus;
    const auto send = [&](auto* to, auto* with) {
        return function(clientId, to, with, disks, count, formatProgress, kViaServer);
    };
    return SendWithRetry({{THIS_FUNCTION}, function, clientId, server, code, send});
}

int CCorvaUnitMgr::DevDefence(const char* clientId, const ServerAddr& server, OperationCodeInfo& code,
                              V17DefenceParam param)
{
    const auto& function = m_api.Corva_DevDefence;
    const auto send = [&](auto* to, auto* with) {
        return function(clientId, to, with, &param, /*count=*/1, kViaServer);
    };
    return SendWithRetry({{THIS_FUNCTION}, function, clientId, server, code, send});
}

int CCorvaUnitMgr::DevUpgrade(const char* clientId, const ServerAddr& server, OperationCodeInfo& code,
                              int channel)
{
    const auto& function = m_api.Corva_DevUpgrade;
    const auto send = [&](auto* to, auto* with) { return function(clientId, to, with, kViaServer, channel); };
    return SendWithRetry({{THIS_FUNCTION}, function, clientId, server, code, send});
}

int CCorvaUnitMgr::SetAlarmSound(const char* clientId, const ServerAddr& server, OperationCodeInfo& code,
                                 V17AlarmSoundParam param)
{
    const auto& function = m_api.Corva_SetAlarmSound;
    const auto send = [&](auto* to, auto* with) { return function(clientId, to, with, &param, kViaServer); };
    return SendWithRetry({{THIS_FUNCTION}, function, clientId, server, code, send});
}

int CCorvaUnitMgr::SearchRecordFileEx(const ServerAddr& server, const char* clientId, OperationCodeInfo& code,
                                      RecordSearchCondition condition, RecordFileEntry* files, int* count,
                                      int* endFlag)
{
    const auto& function = m_api.Corva_SearchRecordFileEx;
    const auto send = [&](auto* to, auto* with) {
        return function(to, clientId, with, &condition, files, count, endFlag, kViaServer);
    };
    const auto logFreshCode = [&] {
        LOG_INFO("%s. operationCode:%s key:%s", "重新获取操作码 OK",
                 Masked(FieldText(code.operationCode)).c_str(), Masked(FieldText(code.key)).c_str());
    };
    return SendWithRetry({{THIS_FUNCTION}, function, clientId, server, code, send, nullptr, logFreshCode});
}

int CCorvaUnitMgr::SearchRecordByMounth(const char* clientId, const ServerAddr& server,
                                        OperationCodeInfo& code, RecordSearchCondition condition,
                                        RecordDayList* days)
{
    const auto& function = m_api.Corva_SearchRecordByMounth;
    const auto send = [&](auto* to, auto* with) {
        return function(to, clientId, with, &condition, days, kViaServer);
    };
    return SendWithRetry({{THIS_FUNCTION}, function, clientId, server, code, send});
}

int CCorvaUnitMgr::QueryBasicInfo(const char* clientId, const ServerAddr& device, OperationCodeInfo code,
                                  int /*timeoutMs*/, DevBasicInfo* answer)
{
    const auto& function = m_api.Corva_QueryBasicInfo;
    const auto send = [&](auto* to, auto* with) { return function(to, with, kBasicInfoTimeoutMs, answer); };
    const auto logExpiry = [](int error) { LOG_ERROR("操作码或密钥过期重新检测:%d", error); };
    return SendWithFreshCode({{THIS_FUNCTION}, function, clientId, device, code, send, logExpiry});
}

int CCorvaUnitMgr::SetLightCfg(const char* clientId, const ServerAddr& server, OperationCodeInfo& code,
                               const V17LightItem* items, int count)
{
    const auto& function = m_api.Corva_SetGlintLight;
    const auto send = [&](auto* to, auto* with) {
        return function(clientId, to, with, items, count, kViaServer);
    };
    return SendWithFreshCode({{THIS_FUNCTION}, function, clientId, server, code, send});
}

int CCorvaUnitMgr::QueryLightCfg(const char* clientId, const ServerAddr& server, OperationCodeInfo& code,
                                 V17LightItem* items, int* count)
{
    const auto& function = m_api.Corva_QueryGlintLight;
    const auto send = [&](auto* to, auto* with) {
        return function(clientId, to, with, items, count, kViaServer);
    };
    return SendWithFreshCode({{THIS_FUNCTION}, function, clientId, server, code, send});
}

int CCorvaUnitMgr::PtzCtrl(const char* clientId, const ServerAddr& server, OperationCodeInfo& code,
                           V17PtzParam param)
{
    const auto& function = m_api.Corva_PtzCtrl;
    const auto send = [&](auto* to, auto* with) { return function(clientId, to, with, &param, kViaServer); };
    return SendWithFreshCode({{THIS_FUNCTION}, function, clientId, server, code, send});
}

int CCorvaUnitMgr::PresetCrtl(const char* clientId, const ServerAddr& target, OperationCodeInfo& code,
                              V17PtzParam param, bool viaServer)
{
    const auto& function = m_api.Corva_PtzPresetCtrl;
    const auto send = [&](auto* to, auto* with) { return function(clientId, to, with, &param, viaServer); };
    return SendWithFreshCode({{THIS_FUNCTION}, function, clientId, target, code, send});
}

int CCorvaUnitMgr::DisplayCrtl(const char* clientId, const ServerAddr& server, OperationCodeInfo& code,
                               V17DisplayParam param)
{
    const auto& function = m_api.Corva_DisplayCtrl;
    const auto send = [&](auto* to, auto* with) { return function(clientId, to, with, &param, kViaServer); };
    // The detail text of the first send has an empty place for the peer.
    return SendWithFreshCode({{.name = THIS_FUNCTION, .peer = ", "}, function, clientId, server, code, send});
}

int CCorvaUnitMgr::SetSwitchEnable(const char* clientId, ServerAddr target, OperationCodeInfo code,
                                   int channel, int enable, int operateType, bool viaServer)
{
    return Call({THIS_FUNCTION}, m_api.Corva_SetSwitchEnable, clientId, &target, &code, channel, enable,
                operateType, viaServer);
}

int CCorvaUnitMgr::QueryInternetAddress(const char* serverIp, int serverPort, char* address, int* port)
{
    return Call({THIS_FUNCTION}, m_api.Corva_QueryInternetAddress, serverIp, serverPort, address, port);
}

int CCorvaUnitMgr::GetDevOperationCodeEx(ServerAddr server, const char* clientId,
                                         const char* machineSignature, const char* const* serials,
                                         int /*serialCount*/, OperationCodeInfo* codes, int* codeCount)
{
    m_activeExit = false;
    if (!m_api.Corva_GetDevOperationCodeEx)
        return FailMissing(THIS_FUNCTION);
    if (IsStopRequested())
        return -1;

    const int result = m_api.Corva_GetDevOperationCodeEx(&server, clientId, machineSignature, serials,
                                                         /*serialCount=*/1, codes, codeCount);
    LOG_INFO("Send command times: %d, retry times: %d, result: iRet = %d", 1, 0, result);
    if (Conclude({THIS_FUNCTION}, result) == 0)
        return 0;

    const int error = GetSDKLastError();
    if (error == QV_ERROR_CAS_USER_RIGHTS)
        LOG_ERROR("%s, clientSession:%s", "CAS向验证中心验证用户权限失败", "xxxxxx");
    else if (error == QV_ERROR_CAS_MACHINE_SIGNATURE)
        LOG_ERROR("%s, hdsign:%s", "用户没有关联的硬件特征码", Masked(TextOrEmpty(machineSignature)).c_str());
    return result;
}
