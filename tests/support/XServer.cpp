/*
 * Runs a private X server as a child process and drives it over one xcb connection kept in State.
 * The constructor waits for the server to print its display number, puts that into DISPLAY and
 * only then connects. Requests are merely queued by xcb, so the methods that change a window end
 * with a round trip, and the change is in force when they return. Capture reads a window back as
 * plain pixels, so that a test can compare what a player has drawn there.
 */
#include "support/XServer.h"

#include "support/Folders.h"
#include "support/Process.h"
#include "support/Waiting.h"

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// The screen is a grid of cells, one for each window.
constexpr int kCellWidth = 480;
// Two columns of 480 and two rows of 360 fill the 960 by 720 screen exactly, so these four
// constants must change together. A fifth window would start at y = 720, below the screen.
constexpr int kCellHeight = 360;
constexpr int kColumns = 2;
constexpr const char* kScreen = "960x720x24";

template <class T>
auto Owned(T* reply)
{
    return std::unique_ptr<T, decltype(&std::free)>(reply, &std::free);
}

xcb_window_t IdOf(void* window)
{
    return static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(window));
}

} // namespace

struct XServer::State
{
    // The server picks a free display, and prints its number once it is listening.
    const std::string displayFile = MakeTempFolder() / "display";
    Process server{
        {"Xvfb", "-displayfd", "1", "-screen", "0", kScreen, "-nolisten", "tcp", "-extension", "GLX"},
        displayFile};
    xcb_connection_t* connection = nullptr;
    int windows = 0;

    // The server answers a connection's requests in order, so the reply to this cheap question
    // proves that the earlier ones were handled. The reply itself is dropped.
    void Sync() { Owned(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }
};

XServer::XServer() : m_state(std::make_unique<State>())
{
    // The newline marks the number as complete; without it, half a number could be read.
    if (!Eventually([&] { return ReadFile(m_state->displayFile).ends_with('\n'); }))
        throw std::runtime_error("Xvfb did not start");
    // "7\n" becomes ":7", as stoi stops at the newline. The connection below takes its display
    // from this variable.
    setenv("DISPLAY", (":" + std::to_string(std::stoi(ReadFile(m_state->displayFile)))).c_str(), 1);
    m_state->connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_state->connection))
        throw std::runtime_error("Xvfb does not answer");
}

XServer::~XServer()
{
    xcb_disconnect(m_state->connection);
    unsetenv("DISPLAY");
}

void* XServer::CreateWindow(int width, int height)
{
    xcb_connection_t* connection = m_state->connection;
    const xcb_screen_t& screen = *xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const int cell = m_state->windows++;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen.root, cell % kColumns * kCellWidth,
                      cell / kColumns * kCellHeight, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen.root_visual, XCB_CW_BACK_PIXEL, &screen.black_pixel);
    xcb_map_window(connection, window);
    m_state->Sync();
    return reinterpret_cast<void*>(uintptr_t{window});
}

void XServer::Resize(void* window, int width, int height)
{
    const int size[] = {width, height};
    xcb_configure_window(m_state->connection, IdOf(window),
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    m_state->Sync();
}

void XServer::Destroy(void* window)
{
    xcb_destroy_window(m_state->connection, IdOf(window));
    m_state->Sync();
}

Image XServer::Capture(void* window)
{
    xcb_connection_t* connection = m_state->connection;
    const auto size =
        Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, IdOf(window)), nullptr));
    if (!size)
        return {};
    const auto request = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, IdOf(window), 0, 0, size->width,
                                       size->height, UINT32_MAX);
    const auto reply = Owned(xcb_get_image_reply(connection, request, nullptr));
    if (!reply)
        return {};

    Image image{size->width, size->height, std::vector<uint32_t>(size_t{size->width} * size->height)};
    // Copies rows as they come, which relies on 32 bits a pixel without padding. The top byte has
    // no meaning at depth 24 and is cleared below, so that equal colours compare equal.
    std::memcpy(image.pixels.data(), xcb_get_image_data(reply.get()), image.pixels.size() * sizeof(uint32_t));
    for (uint32_t& pixel : image.pixels)
        pixel &= 0xFFFFFF;
    return image;
}

void XServer::Freeze()
{
    xcb_grab_server(m_state->connection);
    m_state->Sync();
}

void XServer::Kill()
{
    m_state->server.Signal(SIGTERM);
    m_state->server.Wait();
}
