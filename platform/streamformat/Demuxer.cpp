/*
 * Reads a file or URL through FFmpeg and gives out H.264 pictures and MPEG sound as frames on one
 * timeline. The constructor opens the input, picks the streams, sets up the filter and reads ahead
 * to the first key frame, which Read hands out before anything else. ReadAny passes packets to
 * TakePicture or TakeSound. Pictures rule the timeline: DecodeTime fixes m_origin at the first one
 * and adjusts m_shift where times jump, and sound and display times are reckoned from both.
 * SeekNear looks for a key frame again but keeps m_origin.
 */
#include "streamformat/Demuxer.h"

#include "streamformat/Layout.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace streamformat {
namespace {

// The type is in the low five bits of a unit's first byte: 0x67 & 0x1F = 7.
constexpr uint8_t kUnitTypeMask = 0x1F;
constexpr uint8_t kSequenceParameters = 7;
constexpr uint8_t kDelimiter = 9;

// Further than this from any real time stamp, a value is damage; it must not reach the arithmetic.
constexpr int64_t kMaxMillis = int64_t{1} << 48;

void Check(int result)
{
    if (result < 0)
        throw std::runtime_error(ffmpeg::ErrorText(result));
}

// A stamp of 3600 in units of 1/90000 s is 40 ms. A missing stamp gives nothing.
std::optional<Millis> ToMillis(int64_t timeStamp, AVRational timeBase)
{
    if (timeStamp == AV_NOPTS_VALUE)
        return std::nullopt;
    return Millis(
        std::clamp(av_rescale_q(timeStamp, timeBase, ffmpeg::kMillisecond), -kMaxMillis, kMaxMillis));
}

// Takes the first NAL unit off `rest`, and returns it without its start code; empty when there is none.
Bytes TakeUnit(Bytes& rest)
{
    const auto upToStartCode = [&rest] {
        const auto* found = static_cast<const uint8_t*>(
            memmem(rest.data(), rest.size(), layout::kStartPrefix.data(), layout::kStartPrefix.size()));
        return found ? static_cast<size_t>(found - rest.data()) : rest.size();
    };
    // Without a start code this skips to the end, so `rest` shrinks on every call and a loop over
    // it ends.
    rest = rest.subspan(std::min(rest.size(), upToStartCode() + layout::kStartPrefix.size()));
    Bytes unit = rest.first(upToStartCode());
    rest = rest.subspan(unit.size());
    // Extra zeros in front of the next start code end up on this unit. A NAL unit never ends in a
    // zero byte, so nothing of its own is cut.
    while (!unit.empty() && unit.back() == 0)
        unit = unit.first(unit.size() - 1);
    return unit;
}

} // namespace

Demuxer::Demuxer(const std::string& url, const char* options, std::atomic<bool>& interrupted)
    : m_interrupted(interrupted)
{
    ffmpeg::Silence();
    AVFormatContext* format = avformat_alloc_context();
    if (!format)
        throw std::bad_alloc();
    // FFmpeg asks this while it blocks, and gives up once the answer is not 0. It keeps the
    // address of the caller's flag, which has to outlive the demuxer.
    format->interrupt_callback = {[](void* flag) -> int { return *static_cast<std::atomic<bool>*>(flag); },
                                  &interrupted};
    format->max_analyze_duration = AV_TIME_BASE;

    AVDictionary* dictionary = nullptr;
    av_dict_parse_string(&dictionary, options, "=", " ", 0);
    const int result = avformat_open_input(&format, url.c_str(), nullptr, &dictionary);
    av_dict_free(&dictionary);
    Check(result);
    // avformat_open_input frees the context itself when it fails, so ownership starts only after
    // the check.
    m_format.reset(format);
    Check(avformat_find_stream_info(format, nullptr));

    ChooseStreams();
    OpenFilter();
    if (!FindKeyFrame())
        throw std::runtime_error("The video has no key frame");
}

void Demuxer::ChooseStreams()
{
    for (AVStream* stream : std::span(m_format->streams, m_format->nb_streams))
    {
        const AVCodecParameters& codec = *stream->codecpar;
        const bool isMpegAudio = codec.codec_id == AV_CODEC_ID_MP2 || codec.codec_id == AV_CODEC_ID_MP3;
        const AudioFormat audio{static_cast<uint32_t>(codec.sample_rate),
                                static_cast<uint8_t>(codec.ch_layout.nb_channels)};
        if (!m_video && codec.codec_id == AV_CODEC_ID_H264)
        {
            m_video = stream;
        }
        else if (!m_audio && isMpegAudio && audio.IsValid())
        {
            m_audio = stream;
            m_audioFormat = audio;
        }
        else
        {
            stream->discard = AVDISCARD_ALL;
        }
    }
    if (!m_video)
        throw std::runtime_error("There is no H.264 video");

    const AVRational rate = m_video->avg_frame_rate;
    // A rate of 25 gives 40 ms. The lower bound matters for very high rates, which would round to
    // 0 and stop the time from rising.
    if (rate.num > 0 && rate.den > 0)
        m_interval = std::clamp(*ToMillis(1, av_inv_q(rate)), Millis(1), kLongestInterval);
}

void Demuxer::OpenFilter()
{
    AVBSFContext* filter = nullptr;
    Check(av_bsf_list_parse_str("h264_mp4toannexb", &filter));
    // Owned before the checks below, which may throw.
    m_toAnnexB.reset(filter);
    Check(avcodec_parameters_copy(filter->par_in, m_video->codecpar));
    Check(av_bsf_init(filter));
}

bool Demuxer::FindKeyFrame()
{
    // Until a key frame arrives, TakePicture and TakeSound drop everything, so m_firstFrame is a
    // key frame or empty.
    m_awaitingKey = true;
    m_firstFrame = ReadAny();
    return m_firstFrame.has_value();
}

std::optional<Frame> Demuxer::Read()
{
    return m_firstFrame ? std::exchange(m_firstFrame, std::nullopt) : ReadAny();
}

std::optional<Frame> Demuxer::ReadAny()
{
    const auto packet = ffmpeg::Own(av_packet_alloc());
    // The end of the input, a read error and an interruption all give the same empty result.
    while (!m_interrupted && av_read_frame(m_format.get(), packet.get()) >= 0)
    {
        std::optional<Frame> frame;
        if (packet->size > 0 && packet->stream_index == m_video->index)
            frame = TakePicture(*packet);
        else if (packet->size > 0 && m_audio && packet->stream_index == m_audio->index)
            frame = TakeSound(*packet);
        if (frame)
            return frame;
        av_packet_unref(packet.get());
    }
    return std::nullopt;
}

std::optional<Frame> Demuxer::TakePicture(AVPacket& packet)
{
    const bool isKey = (packet.flags & AV_PKT_FLAG_KEY) != 0;
    // The filter takes over the packet's data, and its output comes back in the same packet.
    if ((m_awaitingKey && !isKey) || av_bsf_send_packet(m_toAnnexB.get(), &packet) < 0 ||
        av_bsf_receive_packet(m_toAnnexB.get(), &packet) < 0)
        return std::nullopt;

    Frame frame{.kind = isKey ? FrameKind::Key : FrameKind::Delta};
    frame.payload = std::make_shared<Buffer>(Normalize(ffmpeg::BytesOf(packet), isKey));
    if (frame.payload->empty())
        return std::nullopt;

    m_awaitingKey = false;
    frame.number = ++m_number;
    // Has to come before the display delay, since it sets m_origin and may change m_shift. With
    // both at 0, a dts of 40 and a pts of 120 give a delay of 80.
    frame.time = DecodeTime(packet);
    if (const auto shown = ToMillis(packet.pts, m_video->time_base))
        frame.displayDelay =
            std::clamp(*shown - *m_origin + m_shift - frame.time, Millis(0), kLongestInterval);
    return frame;
}

// Rises with every picture, whatever the container says or fails to say.
Millis Demuxer::DecodeTime(const AVPacket& packet)
{
    std::optional<Millis> stated = ToMillis(packet.dts, m_video->time_base);
    // Estimates the first dts from the pts: 80, less 2 pictures of delay at 40 ms, is 0. It also
    // ensures that `stated` has a value whenever m_lastTime has none, which the code below relies
    // on.
    if (!stated && !m_lastTime)
        stated = ToMillis(packet.pts, m_video->time_base).value_or(Millis(0)) -
                 m_video->codecpar->video_delay * m_interval;
    if (!m_origin)
        m_origin = stated;

    Millis time = stated ? *stated - *m_origin + m_shift : *m_lastTime + m_interval;
    if (m_lastTime)
    {
        const Millis interval = time - *m_lastTime;
        if (interval > Millis(0) && interval <= kLongestInterval)
            m_interval = interval;
        // Adds nothing after a regular step, and absorbs a jump for good. If 1000 is followed by
        // 500 at 40 ms a picture, the interval is -500, m_shift grows by 540 and the time becomes
        // 1040; a following 540 becomes 1080.
        m_shift += m_interval - interval;
        time = *m_lastTime + m_interval;
    }
    m_lastTime = time;
    return time;
}

// Takes the stamp out, and the delimiter too, which could not stay first. Sees that a key frame has its
// parameter sets.
Buffer Demuxer::Normalize(Bytes picture, bool isKey)
{
    Buffer result;
    result.reserve(picture.size());
    bool hasParameters = false;
    m_stamp.reset();
    while (!picture.empty())
    {
        const Bytes unit = TakeUnit(picture);
        if (unit.empty() || (unit[0] & kUnitTypeMask) == kDelimiter)
            continue;
        if (const auto stamp = Stamp::Parse(unit))
        {
            m_stamp = stamp;
            continue;
        }
        hasParameters |= (unit[0] & kUnitTypeMask) == kSequenceParameters;
        layout::Append(result, layout::kUnitStart);
        layout::Append(result, unit);
    }

    // The filter's output parameters hold the container's parameter sets with start codes, ready
    // to go in front.
    const AVCodecParameters& codec = *m_toAnnexB->par_out;
    if (isKey && !hasParameters)
        result.insert(result.begin(), codec.extradata, codec.extradata + codec.extradata_size);
    return result;
}

std::optional<Frame> Demuxer::TakeSound(const AVPacket& packet) const
{
    const auto stated = ToMillis(packet.pts, m_audio->time_base);
    // m_origin has a value once a key frame has been taken, so m_awaitingKey is tested first.
    // Sound from before the origin would get a negative time.
    if (m_awaitingKey || !stated || *stated + m_shift < *m_origin)
        return std::nullopt;
    return Frame{.kind = FrameKind::Audio,
                 .time = *stated - *m_origin + m_shift,
                 .number = m_number,
                 .payload = std::make_shared<Buffer>(packet.data, packet.data + packet.size)};
}

std::optional<Millis> Demuxer::SeekNear(Millis position)
{
    const int64_t target =
        av_rescale_q((*m_origin + position).count(), ffmpeg::kMillisecond, m_video->time_base);
    // Lands on a key frame at or before the target. On failure the timeline and any frame read
    // ahead stay as they were.
    if (av_seek_frame(m_format.get(), m_video->index, target, AVSEEK_FLAG_BACKWARD) < 0)
        return std::nullopt;

    // The filter's data and the last time belong to the place before the jump. With both cleared
    // and no shift, the next picture's time is its stated time less m_origin, its true position.
    av_bsf_flush(m_toAnnexB.get());
    m_lastTime.reset();
    m_shift = Millis(0);
    // The frame found is a picture, so m_lastTime is now its time, which may be well before
    // `position`.
    return FindKeyFrame() ? m_lastTime : std::nullopt;
}

Millis Demuxer::Duration() const
{
    // Serves when the video stream states no duration of its own; without either the result is 0.
    const auto whole = ToMillis(m_format->duration, {1, AV_TIME_BASE});
    return std::max(ToMillis(m_video->duration, m_video->time_base).value_or(whole.value_or(Millis(0))),
                    Millis(0));
}

} // namespace streamformat
