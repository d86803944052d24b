// Device commands, and the HTTP requests to a device's configuration.
#include "api/Export.h"
#include "api/Shutdown.h"
#include "core/Crypto.h"
#include "core/TaskType.h"
#include "core/Xml.h"

namespace {
constexpr std::chrono::milliseconds kRequestTimeout = 5s;
constexpr size_t kMaxCredentialsLength = 127;
constexpr size_t kMaxSerialLength = 63;
constexpr size_t kDeviceInfoSize = 10240;

int PostCommand(TaskType /*command*/, const char* clientId, const char* parameterJson, const char* serverJson)
{
    if (!clientId || !parameterJson || !serverJson)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Fail(QV_ERROR_UNSUPPORTED);
}

int GetConfigInfo(const char* /*url*/, const char* /*auth*/, std::span<char> /*out*/,
                  std::chrono::milliseconds /*timeout*/)
{
    return Fail(QV_ERROR_UNSUPPORTED);
}

int CheckIsInLan(const char* ip, int port, const char* user, const char* password, const char* serial,
                 std::chrono::milliseconds timeout)
{
    const std::string auth =
        Base64Encode((std::string(user) + ':' + password).substr(0, kMaxCredentialsLength));
    const std::string url = FormatText("http://%s:%d/PSIA/System/deviceInfo", ip, port);
    std::vector<char> reply(kDeviceInfoSize);
    const int result = GetConfigInfo(url.c_str(), auth.c_str(), reply, timeout);
    if (result < 0)
        return -1;
    if (result == QV_ERROR_PASSWORD_REFUSED)
        return QV_LAN_CREDENTIALS_REFUSED;

    pugi::xml_document document;
    if (!ParseXml(FieldText(reply), document))
        return -1;
    const pugi::xml_node number = document.child("DeviceInfo").child("serialNumber");
    if (!number)
        return Fail(QV_ERROR_XML_CONTENT);
    return std::string_view(number.child_value()).substr(0, kMaxSerialLength) == serial ? 0 : -1;
}
} // namespace

void StopDeviceCommands() {}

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
    return Fail(QV_ERROR_UNSUPPORTED);
}

int QV_SetDevDefense(const char* url, const char* type, unsigned /*status*/, void* /*user*/)
{
    if (IsEmpty(url) || IsEmpty(type))
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Fail(QV_ERROR_UNSUPPORTED);
}

int QV_FormatDisk(const char* url, int diskNumber, void* /*user*/)
{
    if (IsEmpty(url) || diskNumber < 0)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Fail(QV_ERROR_UNSUPPORTED);
}

int QV_GetFormatProgress(const char* url, int diskNumber, void* /*user*/)
{
    if (IsEmpty(url) || diskNumber < 0)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Fail(QV_ERROR_UNSUPPORTED);
}

int QV_GetDevConfigInfo(const char* url, const char* auth, char* out, int length)
{
    if (IsEmpty(url) || !out || length < 1)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Guarded([&] {
        return GetConfigInfo(url, auth, {out, static_cast<size_t>(length)}, kRequestTimeout);
    });
}

int QV_SetDevConfigInfo(const char* url, const char* /*auth*/, const char* body, int length)
{
    if (IsEmpty(url) || !body || length < 0)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Fail(QV_ERROR_UNSUPPORTED);
}

int QV_DeleteDevConfigInfo(const char* url, const char* /*auth*/)
{
    if (IsEmpty(url))
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Fail(QV_ERROR_UNSUPPORTED);
}

int QV_CheckIsInLan(const char* ip, int port, const char* user, const char* password, const char* serial,
                    int timeoutMs)
{
    if (!ip || !user || !password || !serial)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Guarded(
        [&] { return CheckIsInLan(ip, port, user, password, serial, std::chrono::milliseconds(timeoutMs)); });
}
