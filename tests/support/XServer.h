#pragma once

#include "support/Video.h"

#include <memory>

// An X server of the test's own, which DISPLAY names while it runs. Start it before anything plays.
class XServer
{
public:
    XServer();
    ~XServer();

    // A visible window that no other covers, as the handle that the player takes. Up to four, of 480 by 360.
    void* CreateWindow(int width, int height);
    void Resize(void* window, int width, int height);
    void Destroy(void* window);

    // What the window holds now.
    Image Capture(void* window);

    // Makes the server stop answering anybody else, or ends it under its clients' feet.
    void Freeze();
    void Kill();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
