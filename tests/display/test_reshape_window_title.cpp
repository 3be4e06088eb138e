// The window title: version, the colour depth of the current context (none
// reads as 8 bits) and the fractal set file.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "app/state.h"
#include "display/window_title.h"
#include "support/gl_test_window.h"
#include "support/window_tests.h"

namespace {

TEST(WindowTitle, DepthOfTheCurrentContextAndTheFile)
{
    testsupport::GLTestWindow window(64, 64);
    if (!window.ok())
        ZENTROP_WINDOW_TEST_CANNOT_RUN("no GL window");

    // The test display has 8 bits per channel.
    tenBitColour = true;
    EXPECT_EQ(makeWindowTitle(), "Zentrop with OpenCL V2.0 (8-bits per channel) :");
    EXPECT_FALSE(tenBitColour);

    glfwMakeContextCurrent(nullptr);
    tenBitColour = true;
    currentFileName = "sets/deep zoom.frac2";
    EXPECT_EQ(makeWindowTitle(), "Zentrop with OpenCL V2.0 (8-bits per channel) :sets/deep zoom.frac2");
    EXPECT_FALSE(tenBitColour);

    // A name that is not UTF-8 still gives a title.
    currentFileName = std::string("a\xff.frac");
    EXPECT_EQ(makeWindowTitle(), "Zentrop with OpenCL V2.0 (8-bits per channel) :a\xef\xbf\xbd.frac");
    currentFileName.clear();
    glfwMakeContextCurrent(window.window());
}

}  // namespace
