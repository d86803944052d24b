#pragma once

#include "streamformat/Frame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

#include <new>
#include <string>

// Ownership of FFmpeg's objects, for the stand-ins that use it.
namespace streamformat::ffmpeg {

struct Free
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
    void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
    void operator()(AVBSFContext* filter) const { av_bsf_free(&filter); }
};

template <typename T>
using Ptr = std::unique_ptr<T, Free>;

constexpr AVRational kMillisecond = {1, 1000};

// Takes the result of one of FFmpeg's allocating functions; throws if that failed.
template <typename T>
Ptr<T> Own(T* object)
{
    if (!object)
        throw std::bad_alloc();
    return Ptr<T>(object);
}

// Keeps FFmpeg's messages off the host's terminal. Call it before anything else of FFmpeg's.
void Silence();

std::string ErrorText(int error);

// A single-threaded context that has yet to be opened; throws if FFmpeg was built without the codec.
Ptr<AVCodecContext> NewCodec(const AVCodec* codec);

// Throws if the codec refuses its settings.
void Open(AVCodecContext& codec, const char* options = "");

// A copy of `bytes` with the padding that FFmpeg's readers need.
Ptr<AVPacket> NewPacket(Bytes bytes);

Ptr<AVFrame> NewPicture(AVPixelFormat format, int width, int height);

inline Bytes BytesOf(const AVPacket& packet)
{
    return {packet.data, static_cast<size_t>(packet.size)};
}

} // namespace streamformat::ffmpeg
