#include "services/StreamKey.h"

#include "core/Log.h"
#include "services/LocalConfig_V17.h"

namespace {
KeyResolution Resolve(const std::string& owner, const std::string& keyMd5, std::string& key,
                      const std::string& user)
{
    const int result = CLocalConfig_V17::GetInstance().permanentKeyDispose(owner, keyMd5, key, user);
    return result == 0 ? KeyResolution::Resolved : KeyResolution::Missing;
}
} // namespace

KeyResolution ResolveDeviceKey(DevInfoV17& device)
{
    if (!device.IsEncrypt || device.CloseKeyAuth != 0)
        return KeyResolution::NotNeeded;
    if (device.PermanentKeyMd5.empty())
        return KeyResolution::Missing;

    const std::string& owner = device.ChannelSerial.empty() ? device.Serial : device.ChannelSerial;
    return Resolve(owner, device.PermanentKeyMd5, device.PermanentKey, device.UserName);
}

KeyResolution ResolveCloudKey(CloudPlayParam& param, int closeKeyAuth)
{
    if (param.permanentKeyMd5.empty() || closeKeyAuth != 0)
        return KeyResolution::NotNeeded;

    const std::string& id = param.cameraId.empty() ? param.fileId : param.cameraId;
    const std::string owner = id.substr(0, id.find('_'));
    LOG_INFO("匹配的序列号:%s", owner.c_str());
    return Resolve(owner, param.permanentKeyMd5, param.permanentKey, param.userName);
}
