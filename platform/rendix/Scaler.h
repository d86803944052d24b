#pragma once

#include "streamformat/Ffmpeg.h"

struct SwsContext;

namespace rendix {

// Converts pictures to another size and colour format.
class Scaler
{
public:
    Scaler() = default;
    ~Scaler();
    Scaler(const Scaler&) = delete;
    Scaler& operator=(const Scaler&) = delete;

    // The result, in full range, is valid until the next call. Null if the conversion is not possible.
    AVFrame* Convert(const AVFrame& picture, AVPixelFormat format, int width, int height);

private:
    SwsContext* m_context = nullptr;
    streamformat::ffmpeg::Ptr<AVFrame> m_result;
};

} // namespace rendix
