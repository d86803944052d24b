// The two descriptions that the host's PlayExInfo holds. A text that fills its field needs no NUL.
#pragma once

#include "params/DevInfoV17.h"
#include "params/ServerInfoV17.h"

#include <vantrel/vantrel.h>

DevInfoV17 DeviceOf(const PlayExInfo& info);

// Resolves the three addresses.
ServerInfoV17 ServerOf(const PlayExInfo& info);
