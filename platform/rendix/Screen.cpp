#include "rendix/Screen.h"

#include <xcb/xcb.h>

#include <sys/socket.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace rendix {

using namespace streamformat;

namespace {

constexpr int kBytesPerPixel = 4;
constexpr int kMaxWindowSide = 8192;
// Below the request size that every server takes.
constexpr int kMaxStripSize = 250000;

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// Null if the rectangle lies outside the picture.
ffmpeg::Ptr<AVFrame> Crop(const AVFrame& picture, const Rndx_Rect& source)
{
    auto part = ffmpeg::Own(av_frame_clone(&picture));
    part->crop_left = source.left;
    part->crop_top = source.top;
    part->crop_right = std::max(picture.width - source.right, 0);
    part->crop_bottom = std::max(picture.height - source.bottom, 0);
    return av_frame_apply_cropping(part.get(), AV_FRAME_CROP_UNALIGNED) >= 0 ? std::move(part) : nullptr;
}

// Writing to a server that has gone must not end the host.
void IgnoreBrokenPipesOnThisThread()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

} // namespace

Screen::~Screen()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

void Screen::Interrupt()
{
    m_interrupted = true;
    if (const int socket = m_socket; socket >= 0)
        shutdown(socket, SHUT_RDWR);
}

bool Screen::Connect()
{
    if (!m_connection)
    {
        IgnoreBrokenPipesOnThisThread();
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        m_socket = xcb_get_file_descriptor(m_connection);
        m_graphics = xcb_generate_id(m_connection);
    }
    return !m_interrupted && !xcb_connection_has_error(m_connection);
}

void Screen::Draw(const AVFrame& picture, const Regions& regions)
{
    for (size_t index = 0; index < regions.size(); ++index)
    {
        if (regions[index].window && Connect())
            DrawRegion(picture, regions[index], m_scalers[index]);
    }
}

void Screen::DrawRegion(const AVFrame& picture, const Region& region, Scaler& scaler)
{
    // Asked for every picture: the window is the host's, which may resize or destroy it at any time.
    const auto window = static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(region.window));
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32))
        return;

    const auto part = region.source ? Crop(picture, *region.source) : nullptr;
    const AVFrame* image = scaler.Convert(part ? *part : picture, AV_PIX_FMT_BGRA,
                                          std::min<int>(geometry->width, kMaxWindowSide),
                                          std::min<int>(geometry->height, kMaxWindowSide));
    if (image)
        Put(*image, window, geometry->depth);
}

void Screen::Put(const AVFrame& image, uint32_t window, uint8_t depth)
{
    // The rows go with their padding, which the server clips.
    const int stride = image.linesize[0];
    const int stripHeight = kMaxStripSize / stride;
    xcb_create_gc(m_connection, m_graphics, window, 0, nullptr);
    for (int top = 0; top < image.height; top += stripHeight)
    {
        const int rows = std::min(stripHeight, image.height - top);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, m_graphics, stride / kBytesPerPixel,
                      rows, 0, top, 0, depth, rows * stride, image.data[0] + top * stride);
    }

    // Waits until the server has drawn, so that a draw callback paints over the picture and not under it.
    std::free(xcb_request_check(m_connection, xcb_free_gc_checked(m_connection, m_graphics)));
    while (const Reply<xcb_generic_event_t> error{xcb_poll_for_queued_event(m_connection)})
        continue;
}

} // namespace rendix
