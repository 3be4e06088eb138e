// The input callbacks with a real GLFW window: the wheel unregisters its
// callback after a step and a frame registers it again, and the mouse
// button reads the cursor where the window reports it.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "app/fractal_catalogue.h"
#include "app/input_callbacks.h"
#include "app/state.h"
#include "display/palette.h"
#include "display/render_scene.h"
#include "support/gl_test_window.h"

namespace {

class InputWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<testsupport::GLTestWindow>(640, 480);
        if (!window->ok())
            GTEST_SKIP() << "no GL window";
        mainWindow = window->window();
        for (int i = 0; i < 3; ++i)
            fractalList.push_back(builtInFractalRecord(0, juliaDefault));
        currentFractal = 1;
    }
    void TearDown() override
    {
        mainWindow = nullptr;
        fractalList.clear();
        currentFractal = -1;
        pendingFractals.clear();
        framesOutstanding = 0;
        scrollAccumulator = 0;
        zoomMode = dragging = trackCursor = selectionVisible = false;
        window.reset();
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

TEST_F(InputWindow, TheMouseButtonReadsTheMainWindowsCursor)
{
    GLFWwindow* w = window->window();
    glfwSetCursorPos(w, 200.0, 100.0);
    double x = 0, y = 0;
    glfwGetCursorPos(w, &x, &y);
    if (x != 200.0 || y != 100.0)
        GTEST_SKIP() << "the display does not move the pointer";

    zoomMode = true;
    mouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    ASSERT_TRUE(dragging);
    EXPECT_EQ(dragStartX, 200);
    EXPECT_EQ(dragStartY, 100);

    cursorPosCallback(w, 520.0, 420.0);
    EXPECT_EQ(selectionX1, 520);
    EXPECT_EQ(selectionY1, 420);

    // 640 x 480 over the 2048 x 2048 image: x by 3.2, y by 4.2666...
    glfwSetCursorPos(w, 520.0, 420.0);
    mouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    EXPECT_FALSE(zoomMode);
    EXPECT_EQ(selection[2], static_cast<long double>(200.0f * 3.2f));
    EXPECT_EQ(selection[3], static_cast<long double>(520.0f * 3.2f));
    EXPECT_EQ(selection[0], static_cast<long double>(100.0f * (2048.0f / 480.0f)));
}

}  // namespace
