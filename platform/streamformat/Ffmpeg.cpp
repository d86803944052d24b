/*
 * Wraps FFmpeg's C calls so that a failed one throws and each result has an owner. A codec comes
 * unopened from NewCodec(), takes its settings from the caller, and is then opened by Open().
 */
#include "streamformat/Ffmpeg.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <stdexcept>

namespace streamformat::ffmpeg {

void Silence()
{
    static std::once_flag once;
    std::call_once(once, av_log_set_level, AV_LOG_QUIET);
}

std::string ErrorText(int error)
{
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(error, text.data(), text.size());
    return text.data();
}

Ptr<AVCodecContext> NewCodec(const AVCodec* codec)
{
    Silence();
    if (!codec)
        throw std::runtime_error("FFmpeg lacks a codec");
    auto context = Own(avcodec_alloc_context3(codec));
    context->thread_count = 1;
    return context;
}

void Open(AVCodecContext& codec, const char* options)
{
    AVDictionary* dictionary = nullptr;
    av_dict_parse_string(&dictionary, options, "=", " ", 0);
    const int result = avcodec_open2(&codec, nullptr, &dictionary);
    // Opening leaves the options it did not recognise in the dictionary, so it is freed on success
    // and failure alike, before the throw.
    av_dict_free(&dictionary);
    if (result < 0)
        throw std::runtime_error(ErrorText(result));
}

Ptr<AVPacket> NewPacket(Bytes bytes)
{
    auto packet = Own(av_packet_alloc());
    if (av_new_packet(packet.get(), static_cast<int>(bytes.size())) < 0)
        throw std::bad_alloc();
    std::copy(bytes.begin(), bytes.end(), packet->data);
    return packet;
}

Ptr<AVFrame> NewPicture(AVPixelFormat format, int width, int height)
{
    auto picture = Own(av_frame_alloc());
    picture->format = format;
    picture->width = width;
    picture->height = height;
    // The format and size have to be set by now: the planes are allocated from them. 0 lets FFmpeg
    // choose the alignment.
    if (av_frame_get_buffer(picture.get(), 0) < 0)
        throw std::bad_alloc();
    return picture;
}

} // namespace streamformat::ffmpeg
