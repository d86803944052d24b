/* The example's one window. A real host passes a window of its own toolkit. */
#ifndef EXAMPLE_WINDOW_H
#define EXAMPLE_WINDOW_H

/* Never NULL, since a play without a window decodes nothing: where there is no display, the handle stands for
 * no window and the pictures are decoded off screen. */
void* OpenWindow(const char* title);
void CloseWindow(void);

#endif
