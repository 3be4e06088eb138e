// Mouse buttons and the cursor: clicks go to the menu bar first; in zoom
// mode a left-button drag marks the rectangle of an animated zoom.
#include <GLFW/glfw3.h>

#include <optional>

#include "app/input_callbacks.h"
#include "app/input_callbacks_test_hooks.h"
#include "app/state.h"
#include "app/stepper.h"
#include "display/reshape.h"

namespace {

// The pointer at the last cursor event and the window at the last size
// events, in event order: a slow frame delays event handling, and by then
// the pointer may be far from where a button went down, and the window
// resized since the release.
bool cursorSeen = false;
double lastCursorX = 0.0, lastCursorY = 0.0;
std::optional<WindowSizes> sizesSeen;

void showCurrentRecordAfterStop()
{
    if (!benchmarkMode && settleOnCurrentRecord())
        requestOneMoreFrame();
}

void startDrag(PixelPoint at)
{
    // A press stops a running zoom or cycling; a benchmark runs on, so that
    // every record of its set is computed.
    if (!benchmarkMode) {
        zoomRunning = false;
        animating = false;
    }
    selectionX0 = at.x;
    selectionY0 = at.y;
    selectionX1 = at.x;
    dragging = true;
    selectionVisible = false;  // shown from the first cursor move on
    trackCursor = true;
}

void endDrag(PixelPoint at, int framebufferWidth, int framebufferHeight)
{
    dragging = false;
    selectionX1 = at.x;
    selectionY1 = at.y;

    // A release on the press point, or on its row or column, encloses no
    // area: no zoom, and zoom mode stays armed with the cursor tracked.
    // The same holds while the window has no framebuffer to map through.
    // A zoom the press stopped partway then ends on its record at once.
    if (at.x == selectionX0 || at.y == selectionY0) {
        showCurrentRecordAfterStop();
        return;
    }
    const auto taken = selectionInImagePixels({selectionX0, selectionY0}, at, imageWidth,
                                              imageHeight, framebufferWidth, framebufferHeight);
    if (!taken) {
        showCurrentRecordAfterStop();
        return;
    }

    selectionVisible = false;
    zoomMode = false;
    selection = *taken;
    // What the box covers: the picture, which may be steps behind the view.
    selectionShownRect = shownPlaneRect();
    trackCursor = false;
    requestOneMoreFrame();
    animating = true;  // the stepper zooms onto `selection`
    menuBar.ResetAsOpened();
}

}  // namespace

void handleMouseButton(int button, int action, PixelPoint at, int framebufferWidth,
                       int framebufferHeight)
{
    if (menuBar.MouseCallback(button, action, at.x, at.y))
        return;
    if (dragging) {
        if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_RELEASE)
            endDrag(at, framebufferWidth, framebufferHeight);
        return;
    }
    if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_PRESS && zoomMode)
        startDrag(at);
}

void handleCursorMove(PixelPoint at)
{
    if (!trackCursor || !zoomMode)
        return;
    selectionVisible = true;
    selectionX1 = at.x;
    selectionY1 = at.y;
    // No frame is computed while the rectangle is being dragged; a
    // benchmark's frames still are.
    if (dragging && !benchmarkMode)
        cancelFrameRequests();
}

WindowSizes eventWindowSizes()
{
    if (!sizesSeen)
        sizesSeen = windowSizes(mainWindow);
    return *sizesSeen;
}

void forgetInputEvents()
{
    cursorSeen = false;
    sizesSeen.reset();
}

PixelPoint pointerPosition()
{
    double x = lastCursorX, y = lastCursorY;
    if (!cursorSeen && mainWindow)
        glfwGetCursorPos(mainWindow, &x, &y);
    return cursorToPixels(x, y, eventWindowSizes());
}

void mouseButtonCallback(GLFWwindow* window, int button, int action, int)
{
    const PixelPoint at = pointerPosition();
    const WindowSizes sizes = window == mainWindow ? eventWindowSizes() : windowSizes(window);
    handleMouseButton(button, action, at, sizes.framebufferWidth, sizes.framebufferHeight);
}

void cursorPosCallback(GLFWwindow* window, double x, double y)
{
    if (window != mainWindow)
        return;
    cursorSeen = true;
    lastCursorX = x;
    lastCursorY = y;
    handleCursorMove(cursorToPixels(x, y, eventWindowSizes()));
}

void windowSizeCallback(GLFWwindow* window, int width, int height)
{
    if (window == mainWindow) {
        WindowSizes sizes = eventWindowSizes();
        sizes.windowWidth = width;
        sizes.windowHeight = height;
        sizesSeen = sizes;
    }
    reshapeCallback(window, width, height);
}

void framebufferSizeCallback(GLFWwindow* window, int width, int height)
{
    if (window != mainWindow)
        return;
    WindowSizes sizes = eventWindowSizes();
    sizes.framebufferWidth = width;
    sizes.framebufferHeight = height;
    sizesSeen = sizes;
}
