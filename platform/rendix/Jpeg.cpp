#include "rendix/Jpeg.h"

#include "rendix/Scaler.h"

#include <array>
#include <stdexcept>

namespace rendix {

using namespace streamformat;

Buffer EncodeJpeg(const AVFrame& picture, size_t limit)
{
    constexpr std::array kQuantizers = {3, 10, 31};

    Scaler scaler;
    AVFrame* converted = scaler.Convert(picture, AV_PIX_FMT_YUVJ420P, picture.width, picture.height);
    if (!converted)
        throw std::runtime_error("The picture could not be converted");

    const auto encoder = ffmpeg::NewCodec(avcodec_find_encoder(AV_CODEC_ID_MJPEG));
    encoder->width = picture.width;
    encoder->height = picture.height;
    encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
    encoder->time_base = ffmpeg::kMillisecond;
    encoder->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    encoder->sample_aspect_ratio = {1, 1}; // without one the file gets no JFIF header
    ffmpeg::Open(*encoder);

    const auto packet = ffmpeg::Own(av_packet_alloc());
    for (const int quantizer : kQuantizers)
    {
        converted->quality = quantizer * FF_QP2LAMBDA;
        converted->pts = quantizer;
        if (avcodec_send_frame(encoder.get(), converted) < 0 ||
            avcodec_receive_packet(encoder.get(), packet.get()) < 0)
            throw std::runtime_error("The picture could not be encoded");
        if (const Bytes jpeg = ffmpeg::BytesOf(*packet); jpeg.size() <= limit)
            return {jpeg.begin(), jpeg.end()};
    }
    return {};
}

} // namespace rendix
