#include "rendix/Screen.h"

#include <X11/Xauth.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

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

constexpr int kFirstTcpPort = 6000;
constexpr char kLocalSocketPrefix[] = "/tmp/.X11-unix/X";
constexpr char kCookie[] = "MIT-MAGIC-COOKIE-1";

struct FreeAuthority
{
    void operator()(Xauth* authority) const { XauDisposeAuth(authority); }
};
using Authority = std::unique_ptr<Xauth, FreeAuthority>;

// Connected to the display's TCP port on another machine; -1 if there is none.
int OpenRemoteDisplay(const std::string& host, int display)
{
    const addrinfo hints{.ai_socktype = SOCK_STREAM};
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(kFirstTcpPort + display).c_str(), &hints, &found) != 0)
        return -1;
    int socket = -1;
    for (const addrinfo* address = found; address && socket < 0; address = address->ai_next)
    {
        socket = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (socket >= 0 && connect(socket, address->ai_addr, address->ai_addrlen) != 0)
            socket = (close(socket), -1);
    }
    freeaddrinfo(found);
    return socket;
}

// Connected to the display's socket on this machine, by its abstract name first, which needs no file; -1 if
// there is none.
int OpenLocalDisplay(int display)
{
    constexpr size_t kAbstractName = 1; // an abstract name begins with a NUL
    constexpr size_t kFileName = 0;
    const std::string path = kLocalSocketPrefix + std::to_string(display);
    for (const size_t offset : {kAbstractName, kFileName})
    {
        sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
        std::memcpy(address.sun_path + offset, path.c_str(), path.size());
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        if (socket >= 0 && connect(socket, reinterpret_cast<const sockaddr*>(&address), length) == 0)
            return socket;
        if (socket >= 0)
            close(socket);
    }
    return -1;
}

// Connected to the display, a socket on this machine or a TCP one elsewhere; -1 if there is none.
int OpenDisplaySocket(const std::string& host, int display)
{
    return host.empty() || host == "unix" ? OpenLocalDisplay(display) : OpenRemoteDisplay(host, display);
}

// The cookie that the user's authority file holds for the display at the other end of the socket.
Authority FindAuthority(int socket, int display)
{
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof(peer);
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        peer.ss_family = AF_UNIX;

    std::string address;
    uint16_t family = FamilyLocal;
    if (peer.ss_family == AF_INET)
    {
        const in_addr& ip = reinterpret_cast<const sockaddr_in&>(peer).sin_addr;
        if (ip.s_addr != htonl(INADDR_LOOPBACK))
        {
            family = XCB_FAMILY_INTERNET;
            address.assign(reinterpret_cast<const char*>(&ip), sizeof(ip));
        }
    }
    else if (peer.ss_family == AF_INET6)
    {
        const in6_addr& ip = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
        if (!IN6_IS_ADDR_LOOPBACK(&ip))
        {
            family = XCB_FAMILY_INTERNET_6;
            address.assign(reinterpret_cast<const char*>(&ip), sizeof(ip));
        }
    }
    if (family == FamilyLocal)
    {
        char name[HOST_NAME_MAX + 1] = {};
        if (gethostname(name, sizeof(name) - 1) != 0)
            return nullptr;
        address = name;
    }

    const std::string number = std::to_string(display);
    char* types[] = {const_cast<char*>(kCookie)};
    int typeLengths[] = {static_cast<int>(std::strlen(kCookie))};
    return Authority(XauGetBestAuthByAddr(family, address.size(), address.data(), number.size(),
                                          number.data(), 1, types, typeLengths));
}

} // namespace

Screen::~Screen()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_socket >= 0)
        close(m_socket);
}

void Screen::Interrupt()
{
    m_interrupted = true;
    if (const int socket = m_socket; socket >= 0)
        shutdown(socket, SHUT_RDWR);
}

// The socket is opened here, and not by the connection, so that an interruption reaches a server that never
// answers even while the connection is being set up.
bool Screen::Connect()
{
    if (!m_connection)
    {
        // Only once: a display that is not there stays so.
        if (std::exchange(m_triedToConnect, true))
            return false;
        IgnoreBrokenPipesOnThisThread();
        char* host = nullptr;
        int display = 0;
        if (!xcb_parse_display(nullptr, &host, &display, nullptr))
            return false;
        const int socket = OpenDisplaySocket(host, display);
        std::free(host);
        if (socket < 0)
            return false;
        m_socket = socket;
        if (m_interrupted)
            shutdown(socket, SHUT_RDWR);

        const Authority authority = FindAuthority(socket, display);
        xcb_auth_info_t cookie{};
        if (authority)
            cookie = {authority->name_length, authority->name, authority->data_length, authority->data};
        m_connection = xcb_connect_to_fd(fcntl(socket, F_DUPFD_CLOEXEC, 0), authority ? &cookie : nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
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
