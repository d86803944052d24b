#pragma once

#include "streamformat/Ffmpeg.h"

namespace rendix {

using Picture = std::shared_ptr<const AVFrame>;

// One of libavcodec's decoders, on the calling thread alone. Damaged input gives fewer frames, never an
// error.
class Decoder
{
public:
    explicit Decoder(const char* name);

    // The frame that comes of it has `position` as its pts.
    void Send(streamformat::Bytes data, streamformat::Millis position);

    // Lets go of the frames that were held back for reordering. Nothing can be sent until Reset.
    void Drain() { avcodec_send_packet(m_codec.get(), nullptr); }
    void Reset() { avcodec_flush_buffers(m_codec.get()); }

    // Null when no frame is ready.
    streamformat::ffmpeg::Ptr<AVFrame> Receive();

private:
    streamformat::ffmpeg::Ptr<AVCodecContext> m_codec;
};

} // namespace rendix
