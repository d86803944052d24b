#include "rendix/Decoder.h"

namespace rendix {

using namespace streamformat;

namespace {

// Twice the pixels of 8K: a stream that claims more would only make us allocate them.
constexpr int64_t kMaxPixels = 2 * 7680 * 4320;

} // namespace

Decoder::Decoder(const char* name) : m_codec(ffmpeg::NewCodec(avcodec_find_decoder_by_name(name)))
{
    m_codec->max_pixels = kMaxPixels;
    m_codec->request_sample_fmt = AV_SAMPLE_FMT_S16;
    ffmpeg::Open(*m_codec);
}

void Decoder::Send(Bytes data, Millis position)
{
    const auto packet = ffmpeg::NewPacket(data);
    packet->pts = position.count();
    avcodec_send_packet(m_codec.get(), packet.get());
}

ffmpeg::Ptr<AVFrame> Decoder::Receive()
{
    auto frame = ffmpeg::Own(av_frame_alloc());
    return avcodec_receive_frame(m_codec.get(), frame.get()) >= 0 ? std::move(frame) : nullptr;
}

} // namespace rendix
