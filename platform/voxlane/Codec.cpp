#include "voxlane/Codec.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace voxlane {
namespace {

using namespace streamformat::ffmpeg;

// By VoxlaneEncoder.
constexpr AVCodecID kCodecs[] = {AV_CODEC_ID_MP2, AV_CODEC_ID_PCM_MULAW,  AV_CODEC_ID_PCM_ALAW,
                                 AV_CODEC_ID_AAC, AV_CODEC_ID_ADPCM_G726, AV_CODEC_ID_ADPCM_G722,
                                 AV_CODEC_ID_AAC};

// For the codecs that take frames of any length.
constexpr int kFramesPerSecond = 25;
constexpr float kFullScale = INT16_MAX;

Ptr<AVCodecContext> OpenCodec(const AVCodec* (*find)(AVCodecID), const TalkAudioParam& format)
{
    if (format.encoder >= std::size(kCodecs) || format.channels != 1 || format.sampleRate == 0 ||
        format.bitsPerSample != sizeof(int16_t) * CHAR_BIT)
        throw std::invalid_argument("audio format");

    Silence();
    const AVCodecID id = kCodecs[format.encoder];
    Ptr<AVCodecContext> codec = NewCodec(find(id));
    av_channel_layout_default(&codec->ch_layout, 1);
    codec->sample_rate = static_cast<int>(format.sampleRate);
    codec->sample_fmt = id == AV_CODEC_ID_AAC ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
    codec->bit_rate = format.bitRate;
    if (id == AV_CODEC_ID_ADPCM_G726)
        codec->bits_per_coded_sample = static_cast<int>(format.bitRate / format.sampleRate);
    Open(*codec);
    if (id == AV_CODEC_ID_ADPCM_G726)
        codec->frame_size = codec->sample_rate / kFramesPerSecond; // it would choose half a second
    return codec;
}

template <class Sample>
std::span<Sample> SamplesOf(const AVFrame& frame)
{
    return {reinterpret_cast<Sample*>(frame.data[0]), static_cast<size_t>(frame.nb_samples)};
}

} // namespace

Encoder::Encoder(const TalkAudioParam& format) : m_codec(OpenCodec(&avcodec_find_encoder, format)) {}

size_t Encoder::FrameSamples() const
{
    return m_codec->frame_size > 0 ? m_codec->frame_size : m_codec->sample_rate / kFramesPerSecond;
}

void Encoder::Encode(std::span<const int16_t> samples,
                     const std::function<void(streamformat::Bytes)>& deliver)
{
    const Ptr<AVFrame> frame = Own(av_frame_alloc());
    frame->format = m_codec->sample_fmt;
    frame->ch_layout = m_codec->ch_layout;
    frame->nb_samples = static_cast<int>(samples.size());
    frame->pts = std::exchange(m_position, m_position + frame->nb_samples);
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        throw std::bad_alloc();
    if (frame->format == AV_SAMPLE_FMT_FLTP)
        std::transform(samples.begin(), samples.end(), SamplesOf<float>(*frame).begin(),
                       [](float sample) { return sample / kFullScale; });
    else
        std::copy(samples.begin(), samples.end(), SamplesOf<int16_t>(*frame).begin());

    avcodec_send_frame(m_codec.get(), frame.get());
    for (const Ptr<AVPacket> packet = Own(av_packet_alloc());
         avcodec_receive_packet(m_codec.get(), packet.get()) == 0;)
        deliver(BytesOf(*packet));
}

Decoder::Decoder(const TalkAudioParam& format) : m_codec(OpenCodec(&avcodec_find_decoder, format)) {}

bool Decoder::Decode(streamformat::Bytes frame, std::vector<int16_t>& samples)
{
    // An empty packet would end the stream.
    if (frame.empty() || avcodec_send_packet(m_codec.get(), NewPacket(frame).get()) < 0)
        return false;
    for (const Ptr<AVFrame> sound = Own(av_frame_alloc());
         avcodec_receive_frame(m_codec.get(), sound.get()) == 0;)
    {
        if (sound->format != AV_SAMPLE_FMT_FLTP)
        {
            const auto decoded = SamplesOf<int16_t>(*sound);
            samples.insert(samples.end(), decoded.begin(), decoded.end());
            continue;
        }
        for (const float sample : SamplesOf<float>(*sound))
            samples.push_back(static_cast<int16_t>(std::fmin(std::fmax(sample, -1.0F), 1.0F) * kFullScale));
    }
    return true;
}

} // namespace voxlane
