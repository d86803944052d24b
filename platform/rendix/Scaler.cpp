#include "rendix/Scaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace rendix {

Scaler::~Scaler()
{
    sws_freeContext(m_context);
}

AVFrame* Scaler::Convert(const AVFrame& picture, AVPixelFormat format, int width, int height)
{
    m_context = sws_getCachedContext(m_context, picture.width, picture.height,
                                     static_cast<AVPixelFormat>(picture.format), width, height, format,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_context)
        return nullptr;

    constexpr int kUnchanged = 1 << 16; // 1.0 in fixed point
    sws_setColorspaceDetails(m_context, sws_getCoefficients(picture.colorspace),
                             picture.color_range == AVCOL_RANGE_JPEG, sws_getCoefficients(SWS_CS_DEFAULT),
                             /*dstRange=*/1, /*brightness=*/0, kUnchanged, kUnchanged);

    if (!m_result || m_result->format != format || m_result->width != width || m_result->height != height)
    {
        m_result = streamformat::ffmpeg::NewPicture(format, width, height);
        // The padding of each row travels to the X server too.
        std::fill_n(m_result->buf[0]->data, m_result->buf[0]->size, 0);
    }
    const int rows = sws_scale(m_context, picture.data, picture.linesize, 0, picture.height, m_result->data,
                               m_result->linesize);
    return rows > 0 ? m_result.get() : nullptr;
}

} // namespace rendix
