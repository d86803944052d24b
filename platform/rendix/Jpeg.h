#pragma once

#include "streamformat/Ffmpeg.h"

namespace rendix {

// The picture as a JPEG file of at most `limit` bytes, in the best quality that fits. Empty if none does.
streamformat::Buffer EncodeJpeg(const AVFrame& picture, size_t limit);

} // namespace rendix
