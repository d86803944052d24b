// The audio library's functions, and the table of its handles.
#include <Voxlane.h>

#include "streamformat/Barrier.h"
#include "voxlane/Capture.h"
#include "voxlane/Player.h"

#include <cstdio>
#include <map>
#include <variant>

using namespace voxlane;
using sound::Direction;
using streamformat::Barrier;

namespace {
struct Handle
{
    WPX_Mutex lock;
    std::variant<std::monostate, Capture, Player> object GUARDED_BY(lock);
    std::atomic<VoxlaneError> lastError = VOXLANE_ERROR_NONE;
};

struct Handles
{
    WPX_Mutex lock;
    std::map<int, std::shared_ptr<Handle>> byNumber GUARDED_BY(lock);
    int lastNumber GUARDED_BY(lock) = 0;
};

thread_local VoxlaneError t_errorWithoutHandle = VOXLANE_ERROR_NONE;

int FailWithoutHandle(VoxlaneError error)
{
    t_errorWithoutHandle = error;
    return 0;
}

std::shared_ptr<Handle> Find(int number)
{
    auto& handles = WPX_Immortal<Handles>();
    WPX_Guard guard(&handles.lock);
    const auto found = handles.byNumber.find(number);
    return found == handles.byNumber.end() ? nullptr : found->second;
}

// Runs an operation on the object of a handle. Only the opening of a codec throws.
template <class Object, class Operation>
int With(int number, Operation operation)
{
    const std::shared_ptr<Handle> handle = Find(number);
    if (!handle)
        return FailWithoutHandle(VOXLANE_ERROR_HANDLE);
    WPX_Guard guard(&handle->lock);
    Object* const object = std::get_if<Object>(&handle->object);
    const VoxlaneError error =
        object ? Barrier(VOXLANE_ERROR_FORMAT, [&] { return std::invoke(operation, *object); })
               : VOXLANE_ERROR_HANDLE;
    if (error != VOXLANE_ERROR_NONE)
        handle->lastError = error;
    return error == VOXLANE_ERROR_NONE;
}

template <class Object>
int Create(int* number, const char* deviceName)
{
    if (!number || !deviceName)
        return FailWithoutHandle(VOXLANE_ERROR_PARAMETER);
    return Barrier(0, [&] {
        sound::Device device;
        if (!device.Open(deviceName, Object::kDirection))
            return FailWithoutHandle(VOXLANE_ERROR_DEVICE);
        auto handle = std::make_shared<Handle>();
        {
            WPX_Guard guard(&handle->lock);
            handle->object.template emplace<Object>(std::move(device));
        }
        auto& handles = WPX_Immortal<Handles>();
        WPX_Guard guard(&handles.lock);
        *number = ++handles.lastNumber;
        handles.byNumber[*number] = std::move(handle);
        return VOXLANE_TRUE;
    });
}

template <class Object>
int Release(int number)
{
    const std::shared_ptr<Handle> closedLast = Find(number); // outside the table's lock
    if (!With<Object>(number, &Object::Stop))
        return 0;
    auto& handles = WPX_Immortal<Handles>();
    WPX_Guard guard(&handles.lock);
    handles.byNumber.erase(number);
    return VOXLANE_TRUE;
}

// The devices as the last count found them, so that the indexes of the names hold.
struct DeviceLists
{
    WPX_Mutex lock;
    std::map<Direction, std::vector<std::string>> names GUARDED_BY(lock);
};

int CountDevices(Direction direction, uint32_t* count)
{
    if (!count)
        return FailWithoutHandle(VOXLANE_ERROR_PARAMETER);
    return Barrier(0, [&] {
        auto& lists = WPX_Immortal<DeviceLists>();
        WPX_Guard guard(&lists.lock);
        lists.names[direction] = sound::Device::Names(direction);
        *count = lists.names[direction].size();
        return VOXLANE_TRUE;
    });
}

int NameDevice(Direction direction, uint32_t index, char* name)
{
    return Barrier(0, [&] {
        auto& lists = WPX_Immortal<DeviceLists>();
        WPX_Guard guard(&lists.lock);
        const std::vector<std::string>& names = lists.names[direction];
        if (!name || index >= names.size() || names[index].size() >= VOXLANE_NAME_SIZE)
            return FailWithoutHandle(VOXLANE_ERROR_PARAMETER);
        snprintf(name, VOXLANE_NAME_SIZE, "%s", names[index].c_str());
        return VOXLANE_TRUE;
    });
}
} // namespace

int VOXLANE_GetCaptureDeviceNum(uint32_t* count)
{
    return CountDevices(Direction::Capture, count);
}

int VOXLANE_GetOneCaptureDeviceName(uint32_t index, char* name)
{
    return NameDevice(Direction::Capture, index, name);
}

int VOXLANE_GetPlayDeviceNum(uint32_t* count)
{
    return CountDevices(Direction::Play, count);
}

int VOXLANE_GetOnePlayDeviceName(uint32_t index, char* name)
{
    return NameDevice(Direction::Play, index, name);
}

int VOXLANE_CreateCaptureHandleEx(int* handle, const char* deviceName)
{
    return Create<Capture>(handle, deviceName);
}

int VOXLANE_RegisterOutputDataCallBackEx(int handle, const TalkAudioParam* format,
                                         VoxlaneFrameCallback callback, void* user)
{
    return With<Capture>(handle, [&](Capture& capture) {
        return format && callback ? capture.Register(*format, callback, user) : VOXLANE_ERROR_PARAMETER;
    });
}

int VOXLANE_StartCapture(int handle)
{
    return With<Capture>(handle, &Capture::Start);
}

int VOXLANE_StopCapture(int handle)
{
    return With<Capture>(handle, &Capture::Stop);
}

int VOXLANE_ReleaseCaptureHandle(int handle)
{
    return Release<Capture>(handle);
}

int VOXLANE_CreatePlayHandleEx(int* handle, const char* deviceName)
{
    return Create<Player>(handle, deviceName);
}

int VOXLANE_OpenStreamEx(int handle, const TalkAudioParam* format)
{
    return With<Player>(handle, [&](Player& player) {
        return format ? player.OpenStream(*format) : VOXLANE_ERROR_PARAMETER;
    });
}

int VOXLANE_StartPlay(int handle)
{
    return With<Player>(handle, &Player::Start);
}

int VOXLANE_InputStreamData(int handle, const uint8_t* data, uint32_t length)
{
    return With<Player>(handle, [&](Player& player) {
        return data ? player.Input({data, length}) : VOXLANE_ERROR_PARAMETER;
    });
}

int VOXLANE_StopPlay(int handle)
{
    return With<Player>(handle, &Player::Stop);
}

int VOXLANE_ReleasePlayHandle(int handle)
{
    return Release<Player>(handle);
}

int VOXLANE_SetVolume(int handle, float volume)
{
    return With<Player>(handle, [&](Player& player) { return player.SetVolume(volume); });
}

int VOXLANE_GetVolume(int handle, float* volume)
{
    return With<Player>(handle, [&](const Player& player) {
        if (!volume)
            return VOXLANE_ERROR_PARAMETER;
        *volume = static_cast<float>(player.Volume());
        return VOXLANE_ERROR_NONE;
    });
}

int VOXLANE_GetLastError(int handle)
{
    const std::shared_ptr<Handle> found = Find(handle);
    return found ? found->lastError.load() : t_errorWithoutHandle;
}
