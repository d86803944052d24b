// The generated pattern: Clip::Pattern().
#include "streamformat/Clip.h"
#include "streamformat/Ffmpeg.h"

#include <wpx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace streamformat {
namespace {

constexpr int kWidth = Clip::kPatternWidth;
constexpr int kHeight = Clip::kPatternHeight;
constexpr int kPictures = Clip::kPatternLength / Clip::kPatternInterval;
constexpr int kBarsHeight = 128;
constexpr int kSquareSize = 24;
// Centres the square vertically in the grey area below the bars.
constexpr int kSquareTop = (kBarsHeight + kHeight - kSquareSize) / 2;
constexpr int kSquareStep = 4;
// Fill() does not clip, so the square must still lie inside the picture at its last position.
static_assert((kPictures - 1) * kSquareStep + kSquareSize <= kWidth);

constexpr AudioFormat kAudio{48000, 1};
constexpr int kAudioBitRate = 32000;
constexpr double kToneLevel = 8000;

using Yuv = std::array<uint8_t, 3>;
// Luma first, then the two colour differences, in the order of the picture's planes. 128 in both
// differences means no colour.
constexpr Yuv kWhite = {235, 128, 128};
constexpr Yuv kGrey = {64, 128, 128};
constexpr std::array<Yuv, 8> kBars = {{
    kWhite,
    {210, 16, 146},  // yellow
    {170, 166, 16},  // cyan
    {145, 54, 34},   // green
    {106, 202, 222}, // magenta
    {81, 90, 240},   // red
    {41, 240, 110},  // blue
    {16, 128, 128},  // black
}};

// The colour planes have half the width and height, so positions and sizes are halved there: a
// square at 4 with width 24 covers columns 2 to 13. Odd values would be rounded. Rows are linesize
// apart, which may be more than the width.
void Fill(AVFrame& picture, int left, int top, int width, int height, const Yuv& colour)
{
    for (size_t plane = 0; plane < colour.size(); ++plane)
    {
        const int scale = plane == 0 ? 1 : 2;
        for (int y = top / scale; y < (top + height) / scale; ++y)
            std::fill_n(picture.data[plane] + y * picture.linesize[plane] + left / scale, width / scale,
                        colour[plane]);
    }
}

// Covers the whole picture each time, because AddPictures() reuses one buffer and the square of
// the previous picture has to vanish.
void Paint(AVFrame& picture, int index)
{
    constexpr int kBarWidth = kWidth / kBars.size();
    for (size_t bar = 0; bar < kBars.size(); ++bar)
        Fill(picture, static_cast<int>(bar) * kBarWidth, 0, kBarWidth, kBarsHeight, kBars[bar]);
    Fill(picture, 0, kBarsHeight, kWidth, kHeight - kBarsHeight, kGrey);
    Fill(picture, index * kSquareStep, kSquareTop, kSquareSize, kSquareSize, kWhite);
}

// Both encoders answer every frame with one packet at once.
Frame Encode(AVCodecContext& encoder, const AVFrame& raw, Millis time)
{
    const auto packet = ffmpeg::Own(av_packet_alloc());
    // An encoder that held the frame back would have no packet to give yet, and that too ends in
    // the exception.
    if (avcodec_send_frame(&encoder, &raw) < 0 || avcodec_receive_packet(&encoder, packet.get()) < 0)
        throw std::runtime_error("The pattern could not be encoded");

    const FrameKind pictureKind = packet->flags & AV_PKT_FLAG_KEY ? FrameKind::Key : FrameKind::Delta;
    // The codec type decides first, since packets of sound can carry the key flag as well. The
    // number stays 0 here.
    return {.kind = encoder.codec_type == AVMEDIA_TYPE_AUDIO ? FrameKind::Audio : pictureKind,
            .time = time,
            .payload = std::make_shared<Buffer>(packet->data, packet->data + packet->size)};
}

void AddPictures(std::vector<Frame>& frames)
{
    const auto encoder = ffmpeg::NewCodec(avcodec_find_encoder_by_name("libx264"));
    encoder->width = kWidth;
    encoder->height = kHeight;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick lasts one picture, so the index serves as the time stamp. An interval of 40 ms
    // would give 1/25.
    encoder->time_base = {1, 1s / Clip::kPatternInterval};
    encoder->gop_size = Clip::kPatternKeyInterval / Clip::kPatternInterval;
    // The zerolatency tune turns off look-ahead and reordering. Encode() depends on that for its
    // one packet per picture, and the display delay can stay 0.
    ffmpeg::Open(*encoder, "preset=ultrafast tune=zerolatency qp=20");

    const auto picture = ffmpeg::NewPicture(encoder->pix_fmt, kWidth, kHeight);
    for (int index = 0; index < kPictures; ++index)
    {
        Paint(*picture, index);
        picture->pts = index;
        frames.push_back(Encode(*encoder, *picture, index * Clip::kPatternInterval));
    }
}

void AddTone(std::vector<Frame>& frames)
{
    const auto encoder = ffmpeg::NewCodec(avcodec_find_encoder(AV_CODEC_ID_MP2));
    encoder->sample_rate = kAudio.sampleRate;
    encoder->sample_fmt = AV_SAMPLE_FMT_S16;
    encoder->bit_rate = kAudioBitRate;
    av_channel_layout_default(&encoder->ch_layout, kAudio.channels);
    ffmpeg::Open(*encoder);

    const auto block = ffmpeg::Own(av_frame_alloc());
    block->format = encoder->sample_fmt;
    // The encoder sets its frame size when it is opened, so the block can only be sized after
    // Open(). For MP2 it is 1152 samples.
    block->nb_samples = encoder->frame_size;
    av_channel_layout_default(&block->ch_layout, kAudio.channels);
    if (av_frame_get_buffer(block.get(), 0) < 0)
        throw std::bad_alloc();
    auto* samples = reinterpret_cast<int16_t*>(block->data[0]);
    for (int i = 0; i < block->nb_samples; ++i)
        samples[i] = static_cast<int16_t>(
            kToneLevel * std::sin(2 * std::numbers::pi * Clip::kPatternToneHertz * i / kAudio.sampleRate));

    // A block holds whole periods of the tone, so once the encoder has settled one block serves for all.
    Encode(*encoder, *block, 0ms);
    // The first packet was dropped because it still contains the transition from silence, which
    // would be heard at each repetition.
    Frame frame = Encode(*encoder, *block, 0ms);
    // Multiplying first keeps the division exact: 1000 * 1152 / 48000 = 24 ms. Dividing 1000 by
    // 48000 first would give 0, and the loop below would never end.
    const Millis blockLength = Millis(1s) * block->nb_samples / kAudio.sampleRate;
    // Only the time differs between the copies; they share one payload. The sound is appended
    // behind all the pictures, not interleaved with them by time.
    for (; frame.time < Clip::kPatternLength; frame.time += blockLength)
        frames.push_back(frame);
}

// The constructor does all the encoding, so an object that exists holds a finished clip; a failure
// in FFmpeg leaves it as an exception.
struct MadePattern
{
    MadePattern()
    {
        std::vector<Frame> frames;
        AddPictures(frames);
        AddTone(frames);
        clip = std::make_shared<Clip>(std::move(frames), Clip::kPatternLength, kAudio);
    }

    std::shared_ptr<const Clip> clip;
};

} // namespace

// Callers receive shared ownership of a const clip, so none of them can alter the pattern for the
// others through this pointer.
std::shared_ptr<const Clip> Clip::Pattern()
{
    return WPX_Immortal<MadePattern>().clip;
}

} // namespace streamformat
