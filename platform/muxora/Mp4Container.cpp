#include "muxora/Container.h"
#include "streamformat/Ffmpeg.h"
#include "streamformat/Stamp.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace muxora {
namespace {

using namespace streamformat;

constexpr int kIoBufferSize = 0x10000;
constexpr int kSamplesPerAudioFrame = 1152;
constexpr AVRational kVideoTimeBase = {1, 90000};

struct FreeFormat
{
    void operator()(AVFormatContext* format) const
    {
        if (format->pb)
            av_freep(&format->pb->buffer);
        avio_context_free(&format->pb);
        avformat_free_context(format);
    }
};

int WriteBlock(void* output, uint8_t* data, int size)
{
    return static_cast<Output*>(output)->Write({data, static_cast<size_t>(size)}) ? size : AVERROR(EIO);
}

int64_t SeekTo(void* output, int64_t position, int whence)
{
    if (whence != SEEK_SET)
        return AVERROR(ENOSYS);
    static_cast<Output*>(output)->Seek(position);
    return position;
}

// The parser that has read a key frame's parameter sets, and so knows the size of the pictures.
ffmpeg::Ptr<AVCodecParserContext> Parse(const AVPacket& keyFrame)
{
    const auto codec = ffmpeg::NewCodec(avcodec_find_decoder(AV_CODEC_ID_H264));
    auto parser = ffmpeg::Own(av_parser_init(AV_CODEC_ID_H264));
    parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    uint8_t* data = nullptr;
    int size = 0;
    av_parser_parse2(parser.get(), codec.get(), &data, &size, keyFrame.data, keyFrame.size, 0, 0, 0);
    return parser;
}

class Mp4Container : public Container
{
public:
    Mp4Container(Output& output, AudioFormat audio) : m_output(output), m_audioFormat(audio) {}

    bool Write(const Frame& frame, Millis position) override
    {
        const auto packet = ToPacket(frame);
        if (!m_format && (!frame.IsKey() || !Begin(*packet)))
            return false;

        const AVStream* stream = frame.IsVideo() ? m_video : m_audio;
        if (!stream)
            return true;
        packet->stream_index = stream->index;
        packet->flags = frame.kind == FrameKind::Delta ? 0 : AV_PKT_FLAG_KEY;
        packet->dts = position.count();
        packet->pts = (position + frame.displayDelay).count();
        if (frame.IsVideo())
        {
            // Only that of the last picture counts: the others last until the next.
            packet->duration = (position > m_lastPicture ? position - m_lastPicture : kUsualInterval).count();
            m_lastPicture = position;
        }
        av_packet_rescale_ts(packet.get(), ffmpeg::kMillisecond, stream->time_base);
        return av_write_frame(m_format.get(), packet.get()) >= 0;
    }

    bool Finish() override { return !m_format || av_write_trailer(m_format.get()) >= 0; }

private:
    ffmpeg::Ptr<AVPacket> ToPacket(const Frame& frame)
    {
        m_sample.clear();
        if (frame.IsVideo())
            Stamp{frame.time, frame.number}.AppendTo(m_sample);
        m_sample.insert(m_sample.end(), frame.payload->begin(), frame.payload->end());
        return ffmpeg::NewPacket(m_sample);
    }

    bool Begin(const AVPacket& keyFrame)
    {
        const auto parser = Parse(keyFrame);
        AVFormatContext* allocated = nullptr;
        if (avformat_alloc_output_context2(&allocated, nullptr, "mp4", nullptr) < 0)
            return false;
        std::unique_ptr<AVFormatContext, FreeFormat> format(allocated);
        if (!Connect(*format) || !AddVideo(*format, parser->width, parser->height) ||
            (m_audioFormat.Present() && !AddAudio(*format)) ||
            avformat_write_header(format.get(), nullptr) < 0)
            return false;
        m_format = std::move(format);
        return true;
    }

    bool Connect(AVFormatContext& format)
    {
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
        if (buffer)
            format.pb = avio_alloc_context(buffer, kIoBufferSize, /*write_flag=*/1, &m_output, nullptr,
                                           &WriteBlock, m_output.HasFile() ? &SeekTo : nullptr);
        if (!format.pb)
        {
            av_free(buffer);
            return false;
        }
        format.flush_packets = 1;
        return m_output.HasFile() || av_opt_set(format.priv_data, "movflags", "frag_keyframe", 0) >= 0;
    }

    bool AddVideo(AVFormatContext& format, int width, int height)
    {
        m_video = avformat_new_stream(&format, nullptr);
        if (!m_video)
            return false;
        m_video->time_base = kVideoTimeBase;
        AVCodecParameters& codec = *m_video->codecpar;
        codec.codec_type = AVMEDIA_TYPE_VIDEO;
        codec.codec_id = AV_CODEC_ID_H264;
        codec.width = width;
        codec.height = height;
        return true;
    }

    bool AddAudio(AVFormatContext& format)
    {
        m_audio = avformat_new_stream(&format, nullptr);
        if (!m_audio)
            return false;
        AVCodecParameters& codec = *m_audio->codecpar;
        codec.codec_type = AVMEDIA_TYPE_AUDIO;
        codec.codec_id = AV_CODEC_ID_MP2;
        codec.sample_rate = static_cast<int>(m_audioFormat.sampleRate);
        codec.frame_size = kSamplesPerAudioFrame;
        av_channel_layout_default(&codec.ch_layout, m_audioFormat.channels);
        return true;
    }

    Output& m_output;
    const AudioFormat m_audioFormat;
    std::unique_ptr<AVFormatContext, FreeFormat> m_format; // from the first key frame on
    AVStream* m_video = nullptr;
    AVStream* m_audio = nullptr;
    Millis m_lastPicture{0};
    Buffer m_sample;
};

} // namespace

std::unique_ptr<Container> NewMp4Container(Output& output, AudioFormat audio)
{
    return std::make_unique<Mp4Container>(output, audio);
}

} // namespace muxora
