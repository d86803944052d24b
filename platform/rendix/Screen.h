#pragma once

#include "rendix/Scaler.h"

#include <Rendix.h>

#include <array>
#include <atomic>
#include <optional>

struct xcb_connection_t;

namespace rendix {

// A part of the picture, and the window that shows it.
struct Region
{
    void* window = nullptr;
    std::optional<Rndx_Rect> source;
};
using Regions = std::array<Region, RNDX_MAX_REGIONS>;

// Draws into X11 windows, over a connection of its own that it opens for the first of them. Without a
// display, and for a window that is gone, it does nothing. One thread draws; any may interrupt.
class Screen
{
public:
    Screen() = default;
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void Draw(const AVFrame& picture, const Regions& regions);

    // Cuts the connection, so that a server that has stopped answering holds nobody.
    void Interrupt();

private:
    bool Connect();
    void DrawRegion(const AVFrame& picture, const Region& region, Scaler& scaler);
    void Put(const AVFrame& image, uint32_t window, uint8_t depth);

    xcb_connection_t* m_connection = nullptr;
    bool m_triedToConnect = false;
    std::atomic<int> m_socket = -1; // ours, which the connection has a copy of
    std::atomic<bool> m_interrupted = false;
    uint32_t m_graphics = 0;
    std::array<Scaler, RNDX_MAX_REGIONS> m_scalers;
};

} // namespace rendix
