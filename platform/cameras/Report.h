#pragma once

#include <wlog.h>

#include <cstdio>
#include <string>

namespace cameras {
// Tells of a mistake in the cameras' set-up, which whoever runs the host has to see.
inline void Report(const std::string& problem)
{
    constexpr int kErrorLevel = 5;
    const std::string line = "cameras: " + problem + '\n';
    WLOG_Write(kErrorLevel, "CAMERAS", line.c_str());
    std::fputs(line.c_str(), stderr);
}
} // namespace cameras
