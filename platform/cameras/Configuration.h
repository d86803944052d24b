#pragma once

#include "cameras/Description.h"

#include <annotations.h>

namespace cameras {
struct Configuration
{
    std::vector<Description> cameras;
    std::string uploads;
};

// Reads the cameras.json of a folder; without one, the set is the demo camera. A file that is wrong is
// reported, with the key at fault, and describes no camera at all.
PLATFORM_API Configuration ReadConfiguration(const std::string& folder);
} // namespace cameras
