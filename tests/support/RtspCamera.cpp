/*
 * Plays an RTSP server for one viewer after another, on a thread of its own. The constructor lets
 * ffmpeg describe the clip and then listens; Serve accepts, Answer replies to requests up to PLAY,
 * and Stream passes on the RTP packets that an ffmpeg child sends over UDP, framed into the
 * viewer's own connection.
 */
#include "support/RtspCamera.h"

#include "support/Folders.h"
#include "support/Process.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <regex>

namespace {
constexpr int kChannel = 0; // of the pictures, inside the RTSP connection

// The request's method and sequence number; none when the viewer has gone.
std::optional<std::pair<std::string, std::string>> ReadRequest(int viewer)
{
    std::string request;
    // Read byte by byte, so that nothing after the empty line is taken; a request is assumed to
    // have no body.
    while (request.find("\r\n\r\n") == std::string::npos)
    {
        char byte = 0;
        if (recv(viewer, &byte, 1, 0) != 1)
            return std::nullopt;
        request += byte;
    }
    std::smatch sequence;
    std::regex_search(request, sequence, std::regex("CSeq: *([0-9]+)", std::regex::icase));
    return std::pair{request.substr(0, request.find(' ')), sequence[1].str()};
}

bool SendAll(int viewer, std::string_view bytes)
{
    while (!bytes.empty())
    {
        // One send may take only part of the bytes. MSG_NOSIGNAL turns a closed connection into an
        // error instead of a SIGPIPE that would end the test program.
        const ssize_t sent = send(viewer, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(sent);
    }
    return true;
}
} // namespace

RtspCamera::RtspCamera(const std::string& clip) : m_clip(clip)
{
    // The description that ffmpeg writes for its RTP stream, which a viewer then gets inside the connection.
    const std::string sdp = MakeTempFolder() / "camera.sdp";
    RunProgram({"ffmpeg", "-v", "error", "-i", clip, "-an", "-c:v", "copy", "-frames:v", "1", "-f", "rtp",
                "-sdp_file", sdp, "rtp://127.0.0.1:9"});
    // The pictures get no UDP port of their own, so "m=video 9" becomes "m=video 0". The clip is
    // described without sound, so the added control line belongs to the video, and names the track
    // for the viewer's SETUP.
    m_sdp =
        std::regex_replace(ReadFile(sdp), std::regex("m=video [0-9]+"), "m=video 0") + "a=control:video\r\n";

    m_port.Listen();
    m_thread = std::thread([this] { Serve(); });
}

RtspCamera::~RtspCamera()
{
    m_closing = true;
    // Wakes a thread that is blocked in accept, which then fails and lets Serve return.
    shutdown(m_port.Listen(), SHUT_RDWR);
    m_thread.join();
}

void RtspCamera::Serve()
{
    while (!m_closing)
    {
        const int viewer = accept(m_port.Listen(), nullptr, nullptr);
        if (viewer < 0)
            return;
        Answer(viewer);
        close(viewer);
    }
}

void RtspCamera::Answer(int viewer)
{
    while (const auto request = ReadRequest(viewer))
    {
        const auto& [method, sequence] = *request;
        // The viewer matches answers to requests by the CSeq, so its own number goes back. Each
        // branch below adds the empty line that ends the head.
        std::string answer = "RTSP/1.0 200 OK\r\nCSeq: " + sequence + "\r\nSession: 1\r\n";
        if (method == "DESCRIBE")
            answer +=
                "Content-Base: " + Address() +
                "/\r\nContent-Type: application/sdp\r\nContent-Length: " + std::to_string(m_sdp.size()) +
                "\r\n\r\n" + m_sdp;
        else if (method == "SETUP")
            answer += "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n\r\n";
        else
            answer += "\r\n";
        if (!SendAll(viewer, answer))
            return;
        if (method == "PLAY")
            return Stream(viewer);
    }
}

// Until the viewer goes, or the camera closes.
void RtspCamera::Stream(int viewer)
{
    const int pictures = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof(address);
    // Port 0 lets the kernel choose, and binding before ffmpeg starts means that the first packets
    // find a receiver.
    bind(pictures, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(pictures, reinterpret_cast<sockaddr*>(&address), &size);
    const Process sender({"ffmpeg", "-v", "error", "-re", "-stream_loop", "-1", "-i", m_clip, "-an", "-c:v",
                          "copy", "-f", "rtp", "-sdp_file", "/dev/null",
                          "rtp://127.0.0.1:" + std::to_string(ntohs(address.sin_port))});

    std::array<pollfd, 2> sockets = {pollfd{.fd = pictures, .events = POLLIN},
                                     {.fd = viewer, .events = POLLIN}};
    std::array<char, 65536> packet;
    // The timeout lets m_closing be noticed even while no packet comes.
    while (!m_closing && poll(sockets.data(), sockets.size(), 100) >= 0)
    {
        if (sockets[1].revents) // what a viewer says from now on needs no answer; a hang-up ends the stream
        {
            if (recv(viewer, packet.data(), packet.size(), 0) <= 0)
                break;
        }
        if (!(sockets[0].revents & POLLIN))
            continue;
        // Leaves four bytes free in front, so that frame header and packet go out together.
        const ssize_t length = recv(pictures, packet.data() + 4, packet.size() - 4, 0);
        packet[0] = '$';
        packet[1] = kChannel;
        // The length goes high byte first: 1400 bytes give 5 and 120.
        packet[2] = static_cast<char>(length >> 8);
        packet[3] = static_cast<char>(length);
        if (length <= 0 || !SendAll(viewer, {packet.data(), static_cast<size_t>(length) + 4}))
            break;
    }
    close(pictures);
}
