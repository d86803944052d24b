// Device commands, and the HTTP requests to a device's configuration.
#include "api/Export.h"
#include "api/Shutdown.h"
#include "core/Crypto.h"
#include "devconfig/DevRemoteCfg.h"
#include "devconfig/KestraConfig.h"
#include "devconfig/PsiaQuery.h"
#include "devconfig/V17DevConfig.h"

namespace {
constexpr size_t kMaxCredentialsLength = 127;
constexpr size_t kMaxSerialLength = 63;

template <class Holder, class Operation, class... Arguments>
int CallWorker(Operation operation, Arguments... arguments)
{
    return StartBackgroundWork([&] { return Holder::GetInstance().Call(operation, arguments...); });
}

int PostCommand(TaskType command, const char* clientId, const char* parameterJson, const char* serverJson)
{
    if (!clientId || !parameterJson || !serverJson)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return CallWorker<CV17DevConfigMgr>(&CV17DevConfig::PostConfigTask, clientId, parameterJson, serverJson,
                                        command);
}

int CheckIsInLan(const char* ip, int port, const char* user, const char* password, const char* serial,
                 std::chrono::milliseconds timeout)
{
    const std::string auth =
        Base64Encode((std::string(user) + ':' + password).substr(0, kMaxCredentialsLength));
    std::string serialNumber;
    if (const int result = GetDevInfo(DeviceInfoUrl(ip, port), auth, timeout, serialNumber); result != 0)
        return result;
    return serialNumber.substr(0, kMaxSerialLength) == serial ? 0 : -1;
}
} // namespace

void StopDeviceCommands()
{
    CKestraConfigMgr::GetInstance().DestroyWorker();
    CV17DevConfigMgr::GetInstance().DestroyWorker();
}

int QV_DevDefence_V17(const char* clientId, const char* parameterJson, const char* serverJson)
{
    return PostCommand(TaskType::DevDefence, clientId, parameterJson, serverJson);
}

int QV_DevUpgrade_V17(const char* clientId, const char* parameterJson, const char* serverJson)
{
    return PostCommand(TaskType::DevUpgrade, clientId, parameterJson, serverJson);
}

int QV_SetAlarmSound(const char* clientId, const char* parameterJson, const char* serverJson)
{
    return PostCommand(TaskType::SetAlarmSound, clientId, parameterJson, serverJson);
}

int QV_PTZCtrl(const char* clientId, const char* parameterJson, const char* serverJson)
{
    return PostCommand(TaskType::PtzControl, clientId, parameterJson, serverJson);
}

int QV_PTZPresetCtrl(const char* clientId, const char* parameterJson, const char* serverJson)
{
    return PostCommand(TaskType::PtzPreset, clientId, parameterJson, serverJson);
}

int QV_DisplayCtrl(const char* clientId, const char* parameterJson, const char* serverJson)
{
    return PostCommand(TaskType::DisplayControl, clientId, parameterJson, serverJson);
}

int QV_FormatDisk_V17(const char* clientId, const char* parameterJson, const char* serverJson)
{
    return PostCommand(TaskType::FormatDisk, clientId, parameterJson, serverJson);
}

int QV_DevLightCfg(const char* clientId, const char* parameterJson, const char* serverJson, bool set)
{
    return PostCommand(set ? TaskType::SetLightConfig : TaskType::GetLightConfig, clientId, parameterJson,
                       serverJson);
}

int QV_SetSwitchEnable(const char* clientId, const char* parameterJson, const char* serverJson)
{
    if (!clientId || !parameterJson || !serverJson)
        return -1;
    return PostCommand(TaskType::SetSwitchEnable, clientId, parameterJson, serverJson);
}

int QV_GetFormatProgress_V17(const char* serial)
{
    if (!serial)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return CallWorker<CV17DevConfigMgr>(&CV17DevConfig::GetFormatProgress, serial);
}

int QV_SetDevDefense(const char* url, const char* type, unsigned status, void* /*user*/)
{
    if (IsEmpty(url) || IsEmpty(type))
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return CallWorker<CKestraConfigMgr>(&CKestraConfig::SetDevDefense, url, type, status);
}

int QV_FormatDisk(const char* url, int diskNumber, void* /*user*/)
{
    if (IsEmpty(url) || diskNumber < 0)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return CallWorker<CKestraConfigMgr>(&CKestraConfig::FormatDisk, url, diskNumber);
}

int QV_GetFormatProgress(const char* url, int diskNumber, void* /*user*/)
{
    if (IsEmpty(url) || diskNumber < 0)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return CallWorker<CKestraConfigMgr>(&CKestraConfig::GetFormatProgress, url);
}

int QV_GetDevConfigInfo(const char* url, const char* auth, char* out, int length)
{
    if (IsEmpty(url) || !out || length < 1)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Guarded([&] {
        return CDevRemoteCfg().GetConfigInfo(url, auth, {out, static_cast<size_t>(length)});
    });
}

int QV_SetDevConfigInfo(const char* url, const char* auth, const char* body, int length)
{
    if (IsEmpty(url) || !body || length < 0)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Guarded([&] {
        return CDevRemoteCfg().SetConfigInfo(url, auth,
                                             std::string(FieldText({body, static_cast<size_t>(length)})));
    });
}

int QV_DeleteDevConfigInfo(const char* url, const char* auth)
{
    if (IsEmpty(url))
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Guarded([&] { return CDevRemoteCfg().DevRemoteRequest(HttpMethod::Delete, url, auth); });
}

int QV_CheckIsInLan(const char* ip, int port, const char* user, const char* password, const char* serial,
                    int timeoutMs)
{
    if (!ip || !user || !password || !serial)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Guarded(
        [&] { return CheckIsInLan(ip, port, user, password, serial, std::chrono::milliseconds(timeoutMs)); });
}
