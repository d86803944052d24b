#pragma once

#include "streamformat/Frame.h"

#include <string>

namespace cameras {
// The picture of an H.264 key frame; empty when it does not decode.
std::string ToJpeg(streamformat::Bytes keyFrame);
} // namespace cameras
