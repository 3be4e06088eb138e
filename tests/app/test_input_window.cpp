// The input callbacks with a real GLFW window: the wheel unregisters its
// callback after a step and a frame registers it again, the mouse button
// reads the cursor where the events left it, and a drag made with the
// real pointer (xdotool) arrives through GLFW's event delivery.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "app/fractal_catalogue.h"
#include "app/input_callbacks.h"
#include "app/input_callbacks_test_hooks.h"
#include "app/state.h"
#include "display/palette.h"
#include "display/render_scene.h"
#include "toolkit/glut_menu.h"
#include "support/fractal_set_state.h"
#include "support/gl_test_window.h"
#include "support/window_tests.h"

namespace {

// The zoom box a drag from (x0, y0) to (x1, y1) selects in a 640 x 480
// window, over the 2048 x 2048 image: x by 3.2, y by 4.2666...
void expectBoxFrom640x480(float x0, float x1, float y0, float y1)
{
    EXPECT_EQ(selection.xMin, static_cast<long double>(x0 * 3.2f));
    EXPECT_EQ(selection.xMax, static_cast<long double>(x1 * 3.2f));
    EXPECT_EQ(selection.yMin, static_cast<long double>(y0 * (2048.0f / 480.0f)));
    EXPECT_EQ(selection.yMax, static_cast<long double>(y1 * (2048.0f / 480.0f)));
}

class InputWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<testsupport::GLTestWindow>(640, 480);
        if (!window->ok())
            ZENTROP_WINDOW_TEST_CANNOT_RUN("no GL window");
        mainWindow = window->window();
        forgetInputEvents();
        // A running program's state: three records, the second shown and
        // nothing queued, moving or measured, the menus closed.
        resetProgramState();
        for (int i = 0; i < 3; ++i)
            fractalList.push_back(builtInFractalRecord(0, juliaDefault));
        currentFractal = 1;
        testsupport::showView(fractalList[1]);
    }
    void TearDown() override
    {
        mainWindow = nullptr;
        resetProgramState();
        testsupport::clearView();
        scrollAccumulator = 0;
        forgetInputEvents();
        window.reset();
    }

    static void resetProgramState()
    {
        testsupport::clearFractalSet(0);
        zoomMode = dragging = trackCursor = selectionVisible = false;
        zoomRunning = animating = false;
        stepDirection = 0;
        benchmarkMode = false;
        menuBar.visible = false;
    }

    // The registered scroll callback (registering it again unchanged).
    GLFWscrollfun registered() const
    {
        GLFWscrollfun current = glfwSetScrollCallback(window->window(), nullptr);
        glfwSetScrollCallback(window->window(), current);
        return current;
    }

    std::unique_ptr<testsupport::GLTestWindow> window;
};

TEST_F(InputWindow, TheWheelStepsOncePerFrame)
{
    GLFWwindow* w = window->window();
    glfwSetScrollCallback(w, scrollCallback);
    for (int i = 0; i < 4; ++i)
        scrollCallback(w, 0, -1);
    EXPECT_EQ(registered(), scrollCallback);
    scrollCallback(w, 0, -1);
    EXPECT_EQ(currentFractal, 2);
    EXPECT_EQ(registered(), nullptr);

    // A frame registers it again after its swap.
    if (!paletteBuild) {
        paletteBuild = std::make_unique<std::uint16_t[]>(paletteValueCount);
        livePalette = std::make_unique<std::uint16_t[]>(paletteValueCount);
    }
    renderScene();
    EXPECT_EQ(registered(), scrollCallback);

    // Any other step through the list unregisters it too.
    keyCallback(w, GLFW_KEY_LEFT, 0, GLFW_RELEASE, GLFW_MOD_SHIFT);
    EXPECT_EQ(currentFractal, 1);
    EXPECT_EQ(registered(), nullptr);
}

// Polls events until `done` holds, for up to half a minute (the display
// server may be slow on a loaded machine).
bool pollUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < end) {
        glfwPollEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// As pollUntil, without handling any event.
bool pollUntilServer(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

bool xdotool(const std::string& args)
{
    return std::system(("xdotool " + args).c_str()) == 0;
}

// The window with the mouse callbacks, moved away from the top-left corner
// (where the other test programs' windows open on the shared display and
// could lie over it), the pointer outside it so GLFW sees the pointer enter.
class PointerWindow : public InputWindow {
protected:
    void SetUp() override
    {
        InputWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            ZENTROP_WINDOW_TEST_CANNOT_RUN("xdotool is not installed");
        GLFWwindow* w = window->window();
        glfwSetMouseButtonCallback(w, mouseButtonCallback);
        glfwSetCursorPosCallback(w, cursorPosCallback);
        glfwSetWindowPos(w, 1250, 560);
        pollUntil([&] {
            glfwGetWindowPos(w, &left, &top);
            return left == 1250 && top == 560;
        });
        ASSERT_TRUE(moveTo(-100, -100));
        glfwPollEvents();
        // The pointer crossed the new window on its way out: each test
        // starts with no cursor event seen.
        forgetInputEvents();
    }
    bool moveTo(int x, int y) const
    {
        return xdotool("mousemove --sync " + std::to_string(left + x) + " " +
                       std::to_string(top + y));
    }
    int left = 0, top = 0;
};

TEST_F(PointerWindow, ARealPointerDragSelectsTheZoomRectangle)
{
    zoomMode = true;
    framesOutstanding = 4;
    // The pointer moves on before the program handles the press, as it does
    // while a slow frame is drawn.
    ASSERT_TRUE(moveTo(100, 60) && xdotool("mousedown 1") && moveTo(250, 200));
    ASSERT_TRUE(pollUntil([] { return dragging && selectionX1 == 250; }))
        << "the press did not arrive";
    EXPECT_EQ(selectionX0, 100);
    EXPECT_EQ(selectionY0, 60);

    ASSERT_TRUE(moveTo(420, 300));
    ASSERT_TRUE(pollUntil([] { return selectionX1 == 420 && selectionY1 == 300; }));
    EXPECT_TRUE(selectionVisible);
    EXPECT_EQ(framesOutstanding, 0);

    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(pollUntil([] { return !dragging; })) << "the release did not arrive";
    EXPECT_FALSE(zoomMode);
    EXPECT_TRUE(animating);
    EXPECT_EQ(framesOutstanding, 1);
    // 640 x 480 over 2048 x 2048.
    EXPECT_EQ(selection.yMin, static_cast<long double>(60.0f * (2048.0f / 480.0f)));
    EXPECT_EQ(selection.yMax, static_cast<long double>(300.0f * (2048.0f / 480.0f)));
    EXPECT_EQ(selection.xMin, static_cast<long double>(100.0f * 3.2f));
    EXPECT_EQ(selection.xMax, static_cast<long double>(420.0f * 3.2f));
    animating = false;
}

}  // namespace

namespace {

// The pointer is moved by the display server while no event is handled,
// as during a slow frame.
TEST_F(PointerWindow, TheMouseButtonTakesTheCursorWhereTheEventsLeftIt)
{
    GLFWwindow* w = window->window();
    ASSERT_TRUE(moveTo(200, 100));

    // Before any cursor event: the window's cursor position.
    zoomMode = true;
    mouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    ASSERT_TRUE(dragging);
    EXPECT_EQ(selectionX0, 200);
    EXPECT_EQ(selectionY0, 100);

    cursorPosCallback(w, 520.0, 420.0);
    EXPECT_EQ(selectionX1, 520);
    EXPECT_EQ(selectionY1, 420);

    // The pointer has moved on by the time the release is handled; the
    // release still happened where the last cursor event put it.
    ASSERT_TRUE(moveTo(10, 10));
    mouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    EXPECT_FALSE(zoomMode);
    expectBoxFrom640x480(200, 520, 100, 420);
    animating = false;
}

// After a click without area the rectangle follows the pointer, but a
// record stepped to meanwhile keeps its frame: it is drawn.
TEST_F(PointerWindow, AClickWithoutAreaKeepsTheFramesOfARecordSteppedTo)
{
    zoomMode = true;
    framesOutstanding = 0;
    ASSERT_TRUE(moveTo(100, 60) && xdotool("mousedown 1") && xdotool("mouseup 1"));
    ASSERT_TRUE(pollUntil([] { return trackCursor && !dragging && selectionX1 == 100; }))
        << "the click did not arrive";
    ASSERT_TRUE(zoomMode);

    keyCallback(window->window(), GLFW_KEY_LEFT, 0, GLFW_RELEASE, GLFW_MOD_SHIFT);
    ASSERT_EQ(currentFractal, 0);
    ASSERT_EQ(framesOutstanding, 1);
    ASSERT_TRUE(moveTo(300, 200));
    ASSERT_TRUE(pollUntil([] { return selectionX1 == 300 && selectionY1 == 200; }));
    EXPECT_TRUE(selectionVisible);
    EXPECT_EQ(framesOutstanding, 1);
    ASSERT_EQ(pendingFractals.size(), 1u);
}

// A window resized after the release, its size events not yet handled: the
// box is mapped through the size the user saw, not the server's new one.
TEST_F(InputWindow, TheBoxIsMappedThroughTheSizeOfTheEventsBeforeIt)
{
    GLFWwindow* w = window->window();
    glfwSetFramebufferSizeCallback(w, framebufferSizeCallback);
    zoomMode = true;
    cursorPosCallback(w, 100.0, 60.0);
    mouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    cursorPosCallback(w, 420.0, 300.0);
    glfwSetWindowSize(w, 1280, 960);
    ASSERT_TRUE(pollUntilServer([&] {
        int width = 0, height = 0;
        glfwGetFramebufferSize(w, &width, &height);
        return width == 1280 && height == 960;
    })) << "the display server did not resize the window";

    mouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    ASSERT_FALSE(zoomMode);
    expectBoxFrom640x480(100, 420, 60, 300);

    // Once its events are handled the new size counts.
    EXPECT_TRUE(pollUntil([] { return eventWindowSizes().framebufferWidth == 1280; }));
    animating = false;
}

}  // namespace
