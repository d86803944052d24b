/*
 * Decodes one H.264 key frame with libavcodec and encodes the picture as MJPEG; an empty string
 * stands for failure, whether a call returns an error or something throws.
 */
#include "cameras/Jpeg.h"

#include "streamformat/Ffmpeg.h"

namespace cameras {
namespace ffmpeg = streamformat::ffmpeg;

std::string ToJpeg(streamformat::Bytes keyFrame)
try
{
    ffmpeg::Silence();
    const auto decoder = ffmpeg::NewCodec(avcodec_find_decoder(AV_CODEC_ID_H264));
    ffmpeg::Open(*decoder);
    const auto picture = ffmpeg::Own(av_frame_alloc());
    avcodec_send_packet(decoder.get(), ffmpeg::NewPacket(keyFrame).get());
    // The null packet ends the input, so that the decoder gives out a picture that it may hold
    // back for reordering.
    avcodec_send_packet(decoder.get(), nullptr);
    if (avcodec_receive_frame(decoder.get(), picture.get()) < 0)
        return {};

    const auto encoder = ffmpeg::NewCodec(avcodec_find_encoder(AV_CODEC_ID_MJPEG));
    // Size and pixel format come from the decoded picture, so the encoder can be opened only after
    // the decoding.
    encoder->width = picture->width;
    encoder->height = picture->height;
    encoder->pix_fmt = static_cast<AVPixelFormat>(picture->format);
    encoder->time_base = ffmpeg::kMillisecond;
    // Lets the encoder take video's limited range of values as it is.
    encoder->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    ffmpeg::Open(*encoder);
    const auto packet = ffmpeg::Own(av_packet_alloc());
    if (avcodec_send_frame(encoder.get(), picture.get()) < 0 ||
        avcodec_receive_packet(encoder.get(), packet.get()) < 0)
        return {};
    const auto bytes = ffmpeg::BytesOf(*packet);
    return {bytes.begin(), bytes.end()};
}
catch (const std::exception&)
{
    return {};
}
} // namespace cameras
