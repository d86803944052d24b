// The steps that every command takes.
#include "devconfig/V17DevConfig.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/SequenceCounter.h"
#include "params/ServerInfoV17.h"
#include "services/DevInfoMgr.h"
#include "services/OperationCodeMgr.h"
#include "units/CorvaRecords.h"
#include "units/CorvaUnitMgr.h"

namespace {
std::string MessageText(V17CommandKind::Text text, const V17Command& command)
{
    return text ? text(command, GetSDKLastError()) : command.label;
}

void AimAtDeviceIfReachable(V17Command& command)
{
    const V17DevAddress& address = command.address;
    const DevAddrInfo device{.Serial = command.code.serial,
                             .InnerIP = address.InnerIP,
                             .InnerCmdPort = static_cast<uint32_t>(address.InnerCmdPort),
                             .InternetIP = address.InternetIP,
                             .InternetCmdPort = static_cast<uint32_t>(address.InternetCmdPort),
                             .devNATType = static_cast<uint32_t>(address.NATType)};
    const int netType = CDevInfoMgr::GetInstance().GetDevNetType(
        MakeDevNetInfo(command.task.clientId, command.server, device));
    if (netType != LAN_NET && netType != UPNP_NET)
        return;
    command.viaServer = false;
    command.target = netType == LAN_NET ? MakeServerAddr(device.InnerIP, device.InnerCmdPort)
                                        : MakeServerAddr(device.InternetIP, device.InternetCmdPort);
}

bool GetOperationCode(const V17CommandKind& kind, V17Command& command)
{
    const ServerAddr& target = command.target;
    if (COperationCodeMgr::GetInstance().getOperationCodeAndKey(command.task.clientId, target.ip, target.port,
                                                                &command.code) == 0)
        return true;
    if (kind.labelName)
        LOG_ERROR("Fail to get device operation code. serverIP:%s, serverPort:%d, %s:%s, errorId:%d",
                  target.ip, target.port, kind.labelName, command.label.c_str(), GetSDKLastError());
    else
        LOG_INFO("设备操作码获取失败");
    return false;
}
} // namespace

CV17DevConfig::~CV17DevConfig()
{
    TaskQueue().ClearTask();
    m_progress.Stop();
    Task_Stop();
}

int CV17DevConfig::PostConfigTask(const char* clientId, const char* parameterJson, const char* serverJson,
                                  TaskType type)
{
    auto task = std::make_unique<V17DevConfigTask>(V17DevConfigTask{clientId, parameterJson, serverJson});
    const int32_t operationId = task->operationId = CSequenceCounter::GetInstance().Next();
    TaskQueue().AddTask(std::move(task), type);
    return operationId;
}

void CV17DevConfig::Task_Do(OperTask& task)
{
    const V17CommandKind* kind = FindV17CommandKind(task.m_bTaskType);
    if (!kind)
        return;
    V17Command command{task.Payload<V17DevConfigTask>()};
    if (!Prepare(*kind, command))
        return;

    const bool format = kind->type == TaskType::FormatDisk;
    if (kind->send(command))
    {
        if (format)
            FollowFormat(command);
        SendHostMessage(command.task.operationId, kind->doneMessage, GetSDKLastError(),
                        MessageText(kind->doneText, command));
    }
    else if (format)
        ReportFailure(*kind, command, QV_MSG_FORMAT_REFUSED, {});
    else
        ReportFailure(*kind, command, kind->failedMessage, MessageText(kind->failedText, command));
}

bool CV17DevConfig::Prepare(const V17CommandKind& kind, V17Command& command)
{
    const V17DevConfigTask& task = command.task;
    if (ParserJsonServerInfo(task.serverJson.c_str(), command.server) != 0 ||
        !ReadV17Parameters(kind, command))
    {
        SendHostMessage(task.operationId, kind.failedMessage, GetSDKLastError());
        return false;
    }

    command.target = command.server;
    if (kind.route == V17CommandKind::Route::DeviceIfReachable)
        AimAtDeviceIfReachable(command);
    if (kind.route == V17CommandKind::Route::ServerWithoutCode || GetOperationCode(kind, command))
        return true;
    ReportFailure(kind, command, kind.failedMessage, MessageText(kind.failedText, command));
    return false;
}

void CV17DevConfig::ReportFailure(const V17CommandKind& kind, const V17Command& command, int message,
                                  const std::string& text)
{
    const int error = GetSDKLastError();
    SendHostMessage(command.task.operationId, message, error, text);
    SendHostMessage(command.task.operationId, QV_MSG_COMMAND_ERROR_REPORT, error,
                    ReportDetailError(kind.failedMessage, command.target, command.label, error));
}

std::string CV17DevConfig::ReportDetailError(int eventId, const ServerAddr& server, const std::string& device,
                                             int error)
{
    Json::Value report;
    report["OperEventId"] = eventId;
    report["ServerIp"] = server.ip;
    report["ServerPort"] = server.port;
    report["DevSerial"] = device;
    report["ErrorCode"] = error;
    if (error != QV_ERROR_NONE)
    {
        int subError = 0;
        int sslError = 0;
        int sysError = 0;
        CCorvaUnitMgr::GetInstance().GetLastDetailError(&subError, &sslError, &sysError);
        report["SubError"] = subError;
        report["SSLError"] = sslError;
        report["SysError"] = sysError;
    }
    return WriteStyledJson(report);
}
