#include "devconfig/V17Command.h"

#include "core/Json.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"
#include "params/JsonReader.h"
#include "units/CorvaUnitMgr.h"

#include <vantrel/messages.h>

namespace {
CCorvaUnitMgr& Cloud()
{
    return CCorvaUnitMgr::GetInstance();
}

void ReadField(CJsonReader& reader, const char* key, std::span<char> field)
{
    if (!CopyText(field, reader.FreeText(key)))
        reader.SetFailed();
}

// After the device itself has failed. False when the command went through the server already.
bool TurnToServer(V17Command& command)
{
    command.target = command.server;
    return !std::exchange(command.viaServer, true);
}

std::string NoText(const V17Command& /*command*/, int /*error*/)
{
    return {};
}

// ---- Arming and disarming

void ParseJsonDefence(CJsonReader& reader, V17Command& command)
{
    V17DefenceParam& defence = command.defence;
    ReadField(reader, "DefenseType", defence.type);
    reader.FreeUnsigned("DefenseStatus", defence.status);
    ReadField(reader, "DefenseActor", defence.actor);
    reader.FreeSigned("Channel", defence.channel);
    command.label += FormatText("-%d-%s", defence.channel, defence.type);
}

bool TaskDevDefence(V17Command& command)
{
    if (Cloud().DevDefence(command.ClientId(), command.target, command.code, command.defence) == 0)
        return true;
    LOG_ERROR("Set devie defence failed. errId:%d  defenceType:%s defenceStatus:%d ", GetSDKLastError(),
              command.defence.type, command.defence.status);
    if (GetSDKLastError() == QV_ERROR_CAS_DEFENCE_TYPE)
        LOG_ERROR("不支持的布防类型");
    return false;
}

std::string DefenceFailureJson(const V17Command& command, int error)
{
    Json::Value failure;
    failure["ErrorId"] = error;
    failure["SerialChannel"] = command.label;
    return WriteJson(failure);
}

// ---- Firmware, storage and alarm sound

void ParseJsonUpgrade(CJsonReader& reader, V17Command& command)
{
    reader.Integer("Channel", command.channel);
}

bool TaskDevUpgrade(V17Command& command)
{
    if (Cloud().DevUpgrade(command.ClientId(), command.target, command.code, command.channel) == 0)
        return true;
    LOG_ERROR("Upgrade failed. errId:%d", GetSDKLastError());
    return false;
}

void ParseJsonFormat(CJsonReader& reader, V17Command& command)
{
    reader.FreeUnsigned("DiskNo", command.diskNumber);
}

const char* FormatRefusal(int error)
{
    switch (error)
    {
    case QV_ERROR_CAS_NO_STORAGE:
        return "没有存储介质";
    case QV_ERROR_CAS_FORMATTING:
        return "格式化中 ...";
    case QV_ERROR_CAS_FORMAT_FAILED:
        return "尝试格式化失败";
    default:
        return "格式化失败";
    }
}

bool TaskFormatDisk(V17Command& command)
{
    if (Cloud().FormatDisk(command.target, command.ClientId(), command.code, command.diskNumber) >= 0)
        return true;
    LOG_ERROR("%s", FormatRefusal(GetSDKLastError()));
    return false;
}

void ParseJsonAlarmSound(CJsonReader& reader, V17Command& command)
{
    reader.FreeSigned("Enable", command.alarmSound.enable);
    reader.FreeSigned("SoundType", command.alarmSound.soundType);
}

bool TaskSetAlarmSound(V17Command& command)
{
    if (Cloud().SetAlarmSound(command.ClientId(), command.target, command.code, command.alarmSound) == 0)
        return true;
    LOG_ERROR("%s,errId:%d  iEnable:%d iSoundType:%d ", "报警声音配置失败", GetSDKLastError(),
              command.alarmSound.enable, command.alarmSound.soundType);
    return false;
}

// ---- Indicator lights

void ParseJsonGetLight(CJsonReader& /*reader*/, V17Command& /*command*/) {}

// "LightCfg" is null without items.
Json::Value LightConfig(const V17Command& command, int32_t count)
{
    Json::Value config;
    config["Serial"] = command.label;
    Json::Value& list = config["LightCfg"];
    for (int i = 0; i < count; ++i)
    {
        list[i]["Index"] = static_cast<int32_t>(command.lights[i].index);
        list[i]["Light"] = static_cast<int32_t>(command.lights[i].light);
    }
    return config;
}

// What the log shows of the document: the parts that the command has read. A host may hand over the whole
// description of a device, with its keys.
std::string ConfigInfo(const V17Command& command, int32_t count)
{
    const std::string text = WriteJson(LightConfig(command, count));
    return text.substr(0, text.find('\n'));
}

bool TaskGetDevLightCfg(V17Command& command)
{
    int32_t& count = command.lightCount;
    if (Cloud().QueryLightCfg(command.ClientId(), command.target, command.code, command.lights, &count) != 0)
    {
        LOG_ERROR("Fail to get light config. errId:%d, Config info:%s ", GetSDKLastError(),
                  ConfigInfo(command, /*count=*/0).c_str());
        return false;
    }
    if (count > CORVA_MAX_LIGHT_ITEMS)
    {
        LOG_INFO("%s:%d > %s: %d", "实际获取配置数", count, "控件允许最大配置数", CORVA_MAX_LIGHT_ITEMS);
        count = CORVA_MAX_LIGHT_ITEMS;
    }
    return true;
}

std::string BuildLightCfgJson(const V17Command& command, int /*error*/)
{
    return WriteStyledJson(LightConfig(command, command.lightCount));
}

void ParseJsonSetLight(CJsonReader& reader, V17Command& command)
{
    const Json::Value& list = reader.Member("LightCfg");
    if (!list.isArray() && !list.isNull())
        return reader.SetFailed();

    command.lightCount = static_cast<int32_t>(std::min<size_t>(list.size(), CORVA_MAX_LIGHT_ITEMS));
    for (int i = 0; i < command.lightCount; ++i)
    {
        CJsonReader item(list[i]);
        int32_t index = 0;
        int32_t light = 0;
        item.FreeSigned("Index", index);
        item.FreeSigned("Light", light);
        if (item.Failed())
            return reader.SetFailed();
        command.lights[i] = {static_cast<uint32_t>(index), static_cast<uint32_t>(light)};
    }
}

bool TaskSetDevLightCfg(V17Command& command)
{
    if (Cloud().SetLightCfg(command.ClientId(), command.target, command.code, command.lights,
                            command.lightCount) == 0)
        return true;
    LOG_ERROR("Fail to set light config. errId:%d, Config info:%s", GetSDKLastError(),
              ConfigInfo(command, command.lightCount).c_str());
    return false;
}

// ---- Pan, tilt and zoom

void ParseJsonPtzInfo(CJsonReader& reader, V17Command& command)
{
    V17PtzParam& ptz = command.ptz;
    reader.FreeSigned("Channel", ptz.channel);
    ReadField(reader, "Command", ptz.command);
    ReadField(reader, "Action", ptz.action);
    reader.FreeSigned("Speed", ptz.speed);
    reader.FreeSigned("Index", ptz.presetIndex);
    command.label += FormatText("-%d-%s", ptz.channel, ptz.command);

    V17DevAddress& address = command.address;
    reader.Integer("NATType", address.NATType);
    reader.Text("InternetIP", address.InternetIP);
    reader.Integer("InternetCmdPort", address.InternetCmdPort);
    reader.Text("InnerIP", address.InnerIP);
    reader.Integer("InnerCmdPort", address.InnerCmdPort);
}

void ParseJsonMovement(CJsonReader& reader, V17Command& command)
{
    ParseJsonPtzInfo(reader, command);
    command.label += FormatText("-%s", command.ptz.action);
}

bool TaskPtzCtrl(V17Command& command)
{
    const char* label = command.label.c_str();
    if (Cloud().PtzCtrl(command.ClientId(), command.target, command.code, command.ptz) != 0)
    {
        LOG_ERROR("PTZ operating failed. errId:%d  serial-channel-command-action:%s ", GetSDKLastError(),
                  label);
        return false;
    }
    LOG_ERROR("%s, serial-channel-command-action:%s ", "云台操作成功", label);
    return true;
}

void ParseJsonPreset(CJsonReader& reader, V17Command& command)
{
    ParseJsonPtzInfo(reader, command);
    command.label += FormatText("-%d", command.ptz.presetIndex);
}

bool TaskPresetCtrl(V17Command& command)
{
    const char* label = command.label.c_str();
    int result =
        Cloud().PresetCrtl(command.ClientId(), command.target, command.code, command.ptz, command.viaServer);
    if (result != 0 && TurnToServer(command))
    {
        LOG_ERROR("预置点操作直连失败，转到透传");
        result = Cloud().PtzCtrl(command.ClientId(), command.target, command.code, command.ptz);
    }
    if (result != 0)
    {
        LOG_ERROR("%s,errId:%d  serial-channel-command-index:%s ", "预置点操作失败", GetSDKLastError(),
                  label);
        return false;
    }
    LOG_ERROR("%s, serial-channel-command-action:%s ", "预置点操作成功", label);
    return true;
}

// ---- Image display and switches

void ParseJsonDisplayInfo(CJsonReader& reader, V17Command& command)
{
    reader.FreeSigned("Channel", command.display.channel);
    ReadField(reader, "Command", command.display.command);
    command.label += FormatText("-%d-%s", command.display.channel, command.display.command);
}

bool TaskDisplayCtrl(V17Command& command)
{
    const char* label = command.label.c_str();
    if (Cloud().DisplayCrtl(command.ClientId(), command.target, command.code, command.display) != 0)
    {
        LOG_ERROR("%s,errId:%d  serial-channel-command:%s ", "镜像操作失败", GetSDKLastError(), label);
        return false;
    }
    LOG_ERROR("%s, serial-channel-command-action:%s ", "镜像操作成功", label);
    return true;
}

void ParseJsonSwitchEnable(CJsonReader& reader, V17Command& command)
{
    reader.FreeSigned("Channel", command.channel);
    reader.FreeSigned("Enable", command.enable);
    reader.FreeSigned("OperateType", command.operateType);

    V17DevAddress& address = command.address;
    reader.FreeSigned("NATType", address.NATType);
    reader.FreeText("InternetIP", address.InternetIP);
    reader.FreeSigned("InternetCmdPort", address.InternetCmdPort);
    reader.FreeText("InnerIP", address.InnerIP);
    reader.FreeSigned("InnerCmdPort", address.InnerCmdPort);
}

bool TaskSetSwitchEnable(V17Command& command)
{
    const auto send = [&] {
        return Cloud().SetSwitchEnable(command.ClientId(), command.target, command.code, command.channel,
                                       command.enable, command.operateType, command.viaServer) == 0;
    };
    if (send() || (TurnToServer(command) && send()))
    {
        LOG_INFO("设备设置开关成功");
        return true;
    }
    LOG_INFO("%s, error_id = %d", "设备设置开关失败", GetSDKLastError());
    return false;
}

using Route = V17CommandKind::Route;

constexpr V17CommandKind kKinds[] = {
    {TaskType::DevDefence, QV_MSG_DEFENCE_DONE, QV_MSG_DEFENCE_FAILED, Route::Server, ParseJsonDefence,
     TaskDevDefence, "serial-channel-DefenceType", nullptr, DefenceFailureJson},
    {TaskType::DevUpgrade, QV_MSG_UPGRADE_DONE, QV_MSG_UPGRADE_FAILED, Route::Server, ParseJsonUpgrade,
     TaskDevUpgrade},
    {TaskType::FormatDisk, QV_MSG_FORMAT_STARTED, QV_MSG_FORMAT_FAILED, Route::Server, ParseJsonFormat,
     TaskFormatDisk},
    {TaskType::SetAlarmSound, QV_MSG_ALARM_SOUND_DONE, QV_MSG_ALARM_SOUND_FAILED, Route::Server,
     ParseJsonAlarmSound, TaskSetAlarmSound},
    {TaskType::GetLightConfig, QV_MSG_GET_LIGHT_DONE, QV_MSG_GET_LIGHT_FAILED, Route::Server,
     ParseJsonGetLight, TaskGetDevLightCfg, "serial", BuildLightCfgJson},
    {TaskType::SetLightConfig, QV_MSG_SET_LIGHT_DONE, QV_MSG_SET_LIGHT_FAILED, Route::Server,
     ParseJsonSetLight, TaskSetDevLightCfg},
    {TaskType::PtzControl, QV_MSG_PTZ_DONE, QV_MSG_PTZ_FAILED, Route::ServerWithoutCode, ParseJsonMovement,
     TaskPtzCtrl},
    {TaskType::PtzPreset, QV_MSG_PRESET_DONE, QV_MSG_PRESET_FAILED, Route::DeviceIfReachable, ParseJsonPreset,
     TaskPresetCtrl, "serial-channel-command-index"},
    {TaskType::DisplayControl, QV_MSG_DISPLAY_DONE, QV_MSG_DISPLAY_FAILED, Route::Server,
     ParseJsonDisplayInfo, TaskDisplayCtrl, "serial-channel-command"},
    {TaskType::SetSwitchEnable, QV_MSG_SWITCH_ENABLE_DONE, QV_MSG_SWITCH_ENABLE_FAILED,
     Route::DeviceIfReachable, ParseJsonSwitchEnable, TaskSetSwitchEnable, nullptr, NoText, NoText},
};
} // namespace

const V17CommandKind* FindV17CommandKind(TaskType type)
{
    const auto* found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                     [&](const V17CommandKind& kind) { return kind.type == type; });
    return found == std::end(kKinds) ? nullptr : found;
}

bool ReadV17Parameters(const V17CommandKind& kind, V17Command& command)
{
    const std::string& json = command.task.parameterJson;
    Json::Value root;
    if (!ParseJson(json, root))
    {
        LOG_ERROR("%s", kDeviceFaults.notParsed);
        SetSDKLastError(QV_ERROR_JSON_PARSE);
        return false;
    }

    CJsonReader reader(root);
    ReadField(reader, "Serial", command.code.serial);
    command.label = FieldText(command.code.serial);
    kind.read(reader, command);
    if (reader.Failed())
    {
        LOG_ERROR("%s", kDeviceFaults.notConverted);
        SetSDKLastError(QV_ERROR_JSON_PARSE);
    }
    return !reader.Failed();
}
