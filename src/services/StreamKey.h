#pragma once

#include "params/CloudPlayParam.h"
#include "params/DevInfoV17.h"

// A request for an encrypted stream either brings its key, which the local store then checks and keeps,
// or names it by its digest, and the store fills it in.
enum class KeyResolution
{
    NotNeeded,
    Resolved,
    Missing,
};

// The key's owner is the channel's own device, or else the device.
KeyResolution ResolveDeviceKey(DevInfoV17& device);

// The key's owner is the camera id, or else the file id, up to its first "_". `closeKeyAuth` is the file's.
KeyResolution ResolveCloudKey(CloudPlayParam& param, int closeKeyAuth);
