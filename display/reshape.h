// The window-size callback: keeps the program-drawn interface proportional
// to the window. It sets the viewport, re-creates the font at a size
// proportional to the width, rescales and lays out the menu bar, rescales
// any open text box and moves the status panel. Main thread only, with the
// window's context current.
#pragma once

struct GLFWwindow;

// GLFW's window-size callback. The size arguments are replaced by the
// window's framebuffer size, which everything uses.
void reshapeCallback(GLFWwindow* window, int width, int height);

// The whole resize for a framebuffer of width x height pixels. A zero-sized
// (minimized) framebuffer sets only the viewport, the widgets' window and the
// status panel's position, so the next real resize scales against the last
// real size. A font that cannot be loaded leaves the previous one in use.
void reshapeFramebuffer(GLFWwindow* window, int width, int height);

// Where the status panel sits in a window of width x height pixels: 0.6 of
// the width across and 0.3 of the height down, as single-precision products.
// Start-up places the panel there and every resize moves it there.
struct PanelPosition {
    float x, y;
};
PanelPosition statusPanelPosition(int width, int height);
