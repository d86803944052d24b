/*
 * Opens one X11 window through a connection kept in a static variable, which has to stay open
 * until the closing call ends it.
 */
#include "window.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

enum
{
    kWidth = 960,
    kHeight = 540,
    kBitsPerCharacter = 8,
    kOffScreen = 1
};

static xcb_connection_t* g_connection;

void* OpenWindow(const char* title)
{
    g_connection = xcb_connect(NULL, NULL);
    /* xcb_connect never returns null, so a failure shows only here. The failed connection is kept
       too, since xcb_disconnect still has to release it. */
    if (xcb_connection_has_error(g_connection))
    {
        printf("There is no display: the pictures are decoded off screen.\n");
        return (void*)kOffScreen;
    }

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(g_connection)).data;
    const xcb_window_t window = xcb_generate_id(g_connection);
    /* This request and the next are only queued; the check of the map request below sends them and
       waits. */
    xcb_create_window(g_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, kWidth, kHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &screen->black_pixel);
    xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        kBitsPerCharacter, (uint32_t)strlen(title), title);

    /* Waits for the server, so that the window exists before the player looks for it. */
    free(xcb_request_check(g_connection, xcb_map_window_checked(g_connection, window)));
    /* The handle is the window's id itself, not an address; the 32-bit id is widened to the size
       of a pointer first. */
    return (void*)(uintptr_t)window;
}

void CloseWindow(void)
{
    xcb_disconnect(g_connection);
}
