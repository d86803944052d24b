#include "talk/AudioDevices.h"

#include "core/Json.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"

#include <Voxlane.h>

namespace {
constexpr int kPassesForAnyDevice = 3;

struct DeviceKind
{
    int (*count)(uint32_t*);
    int (*name)(uint32_t, char*);
    const char* listKey;
    const char* nameKey;
    const char* logName;
};

constexpr DeviceKind kCaptureDevices{&VOXLANE_GetCaptureDeviceNum, &VOXLANE_GetOneCaptureDeviceName,
                                     "CaptureList", "CaptureName", "strCapture"};
constexpr DeviceKind kPlayDevices{&VOXLANE_GetPlayDeviceNum, &VOXLANE_GetOnePlayDeviceName, "PlayList",
                                  "PlayName", "PlayDevice"};

const DeviceKind& KindOf(AudioDirection direction)
{
    return direction == AudioDirection::Capture ? kCaptureDevices : kPlayDevices;
}

std::optional<std::string> ReadName(const DeviceKind& kind, uint32_t index)
{
    char name[VOXLANE_NAME_SIZE] = {};
    if (kind.name(index, name) != VOXLANE_TRUE)
        return std::nullopt;
    return std::string(FieldText(name));
}
} // namespace

std::optional<std::string> ChooseAudioDevice(AudioDirection direction, const std::string& wanted)
{
    const DeviceKind& kind = KindOf(direction);
    if (uint32_t count = 0; kind.count(&count) == VOXLANE_TRUE)
    {
        for (int passes = wanted.empty() ? kPassesForAnyDevice : 1; passes > 0; --passes)
        {
            for (uint32_t index = 0; index < count; ++index)
            {
                if (auto name = ReadName(kind, index); name && (wanted.empty() || name == wanted))
                    return name;
            }
        }
        if (!wanted.empty())
            LOG_ERROR("%s is not existen. [%s]", kind.logName, wanted.c_str());
    }
    SetSDKLastError(QV_ERROR_AUDIO_DEVICE);
    return std::nullopt;
}

int ListAudioDevices(AudioDirection direction, char* buffer, int length)
{
    const DeviceKind& kind = KindOf(direction);
    uint32_t count = 0;
    if (kind.count(&count) != VOXLANE_TRUE)
        return Fail(QV_ERROR_AUDIO_DEVICE);

    Json::Value list;
    list["Num"] = count;
    for (uint32_t index = 0; index < count; ++index)
    {
        std::optional<std::string> name = ReadName(kind, index);
        if (!name)
            name = ReadName(kind, index);
        if (!name)
            continue;
        Json::Value device;
        device[kind.nameKey] = *name;
        device["Serial"] = index;
        list[kind.listKey].append(device);
    }
    WriteText({buffer, static_cast<size_t>(length)}, WriteJson(list));
    return 0;
}
