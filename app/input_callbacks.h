// The main window's input callbacks: keys, mouse buttons, the cursor and
// the wheel. They feed the menu bar (which sees every mouse event first and
// every key released without Shift), step through the fractal list with
// Shift chords and the wheel, and capture the mouse zoom rectangle once
// "Zoom" has armed `zoomMode`. All run on the main thread inside event
// polling. What they share with the compute dispatcher goes through its
// locks: `framesOutstanding` (framesOutstandingMutex), the record queue and
// the live record (pendingMutex, through the steps of fractal_list.h), and
// the rectangle of the picture on screen that a finished drag reads
// (shownPlaneRect, its own lock).
//
// Positions: GLFW reports the cursor in screen coordinates, which differ
// from framebuffer pixels on a scaled (HiDPI) display. Every position is
// turned into framebuffer pixels first (the units of the widget space and of
// the framebuffer size the zoom maps through), truncated toward zero; on an
// unscaled display that is the cursor position itself. A button event is
// placed at the last cursor event's position and mapped through the sizes
// of the last size events (events arrive in order), not where the pointer
// is, nor how large the window is, when the event is finally handled.
#pragma once

#include <cstdint>
#include <optional>

#include "app/state.h"

struct GLFWwindow;

// ---- GLFW callbacks (registered by start-up) ------------------------------
void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
void mouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
void cursorPosCallback(GLFWwindow* window, double x, double y);
// Unregisters itself after each step (stepFractal does it), and the frame
// drawing registers it again at the start of each of its passes, drawn or
// not, so the wheel moves at most one record per pass of the frame loop.
void scrollCallback(GLFWwindow* window, double xOffset, double yOffset);
// The window's size and framebuffer size as the size events give them, in
// order with the cursor and button events. The window-size callback also
// rescales the interface.
void windowSizeCallback(GLFWwindow* window, int width, int height);
void framebufferSizeCallback(GLFWwindow* window, int width, int height);

// ---- The pieces the callbacks are made of -----------------------------------
struct PixelPoint {
    int x, y;
    bool operator==(const PixelPoint&) const = default;
};

struct WindowSizes {
    int windowWidth = 0, windowHeight = 0;            // screen coordinates
    int framebufferWidth = 0, framebufferHeight = 0;  // pixels
};

// The sizes of a window as the display server has them now; all zero for a
// null window.
WindowSizes windowSizes(GLFWwindow* window);

// The main window's sizes as the last size events left them (as the
// server has them before the first event).
WindowSizes eventWindowSizes();

// A cursor position in framebuffer pixels, truncated toward zero. Without a
// usable size (null or minimized window) the position is taken as it is.
// Positions beyond the int range are clamped; a non-finite one reads as 0.
PixelPoint cursorToPixels(double x, double y, const WindowSizes& sizes);

// Whole wheel steps of one offset: truncated toward zero, non-finite as 0,
// clamped so that summing them cannot overflow.
int wheelSteps(double offset);

// The rectangle between two points (framebuffer pixels) in image pixels,
// sorted; each bound is the point's coordinate times image size /
// framebuffer size in single precision. None for a framebuffer without
// area.
std::optional<PixelRect> selectionInImagePixels(
    PixelPoint a, PixelPoint b, std::uint64_t imageWidth, std::uint64_t imageHeight,
    int framebufferWidth, int framebufferHeight);

// The mouse-button callback once the cursor position and the framebuffer
// size of the event's window are known: the menu bar first, then the zoom
// drag.
void handleMouseButton(int button, int action, PixelPoint at, int framebufferWidth,
                       int framebufferHeight);

// Where the pointer was at the last cursor event, in framebuffer pixels (its
// live position before the first one).
PixelPoint pointerPosition();

// The cursor callback at a known position: moves the rectangle's second
// corner while it is tracked in zoom mode, holding frames at 0 while the
// button is down. Once a release without area has left the rectangle
// following the cursor, frames asked for (a record stepped to) are
// computed.
void handleCursorMove(PixelPoint at);
