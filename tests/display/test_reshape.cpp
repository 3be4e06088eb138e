// The window-size callback in a real window: its log lines, the rescaled
// widget space, font and menu bar, the status panel's new position, a
// minimized window, a font that can no longer be loaded and the open text
// boxes.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <array>
#include <filesystem>
#include <string>

#include "app/state.h"
#include "display/reshape.h"
#include "support/gl_test_window.h"
#include "support/window_tests.h"
#include "toolkit/message_overlay.h"
#include "toolkit/text.h"
#include "toolkit/text_input.h"

namespace {

// Fixture that shares one GL window, menu bar and status overlay across the suite; each case first
// resizes back to 1024 x 768 so that no case depends on the sizes an earlier case left behind.
class Reshape : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        window = new testsupport::GLTestWindow(1024, 768);
        // If the window cannot be made, setup stops here and each SetUp then ends its case.
        if (!window->ok())
            return;
        mainWindow = window->window();
        // Only the first of the four entries gets a sub-menu, which is why the doubling log holds
        // a single "Resizing sub-menu File" line.
        menuBar.Init(1024, 768, 0, 0, "Menu Bar", {"File", "Palette", "Zoom", "Devices"}, true,
                     "CharisSILR.ttf");
        menuBar.AddSubMenu(0, {"Alpha", "Beta"}, nullptr, "");
        // The overlay starts at 0.6 and 0.3 of the width and height, and the cases check that it
        // keeps those fractions: 0.6 * 2048 after doubling, 0 after minimizing.
        statusOverlay = std::make_unique<CMessageOverlay>(0.6f * 1024, 0.3f * 768, 1.0f);
    }
    static void TearDownTestSuite()
    {
        // The overlay goes first and mainWindow is cleared before the window is deleted, so that
        // no global still refers to the destroyed window.
        statusOverlay.reset();
        mainWindow = nullptr;
        delete window;
        window = nullptr;
    }

    void SetUp() override
    {
        if (!window->ok())
            ZENTROP_WINDOW_TEST_CANNOT_RUN("no GL window");
        // Every case starts from the 1024 x 768 space the bar was made for.
        quietly([] { reshapeFramebuffer(window->window(), 1024, 768); });
        // Cases move the bar and swap in a missing font file, so both are restored here.
        menuBar.x = 0;
        menuBar.y = 0;
        menuBar.fontFile = "CharisSILR.ttf";
    }

    // Runs f with stdout captured and returns what it printed; it both silences the reset in SetUp
    // and lets cases compare the reshape's log lines.
    template <class F>
    static std::string quietly(F f)
    {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }

    static std::array<GLint, 4> viewport()
    {
        std::array<GLint, 4> v{};
        // The viewport comes back as x, y, width, height for comparison with the size passed to
        // the reshape.
        glGetIntegerv(GL_VIEWPORT, v.data());
        return v;
    }

    static testsupport::GLTestWindow* window;
};

testsupport::GLTestWindow* Reshape::window = nullptr;

TEST_F(Reshape, DoublingTheWindowDoublesEveryScale)
{
    // Starting from 10,20, a factor of 2 moves the bar to 20,40, matching the "old" and "new" log
    // lines.
    menuBar.x = 10;
    menuBar.y = 20;
    const std::string log = quietly([] { reshapeFramebuffer(window->window(), 2048, 1536); });
    EXPECT_EQ(log,
              "Reshape callback\n"
              "Reshaping to 2048x1536\n"
              "Reshapng factors 2, 2\n"
              "old (x,y) =  10 20\n"
              "new (x,y) =  20 40\n"
              "scale 2, 2\n"
              "font scale 1.2, 0.30003\n"
              "Resizing sub-menu File\n");
    EXPECT_EQ(screenWidth, 2048.0f);
    EXPECT_EQ(screenHeight, 1536.0f);
    EXPECT_EQ(scaleX, 2.0f);
    EXPECT_EQ(scaleY, 2.0f);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->FaceSize(), 48u);
    EXPECT_EQ(lineHeight, textHeight("I"));
    EXPECT_EQ(menuBar.x, 20.0f);
    EXPECT_EQ(menuBar.y, 40.0f);
    EXPECT_EQ(menuBar.padX, 0.0f);
    EXPECT_EQ(menuBar.width, 2048 - 20);  // laid out again: the bar spans to the right edge
    EXPECT_EQ(menuBar.window, window->window());
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 2048, 1536}));
    EXPECT_EQ(statusOverlay->x, 0.6f * 2048);
    EXPECT_EQ(statusOverlay->y, 0.3f * 1536);
}

TEST_F(Reshape, AMinimizedWindowChangesOnlyViewportAndPanel)
{
    // These values are saved so the case can show that a 0 x 0 size leaves the font, the line
    // height and the bar width untouched.
    const FTPixmapFont* before = font.get();
    const float line = lineHeight;
    const int barWidth = menuBar.width;
    const std::string log = quietly([] { reshapeFramebuffer(window->window(), 0, 0); });
    EXPECT_EQ(log, "Reshape callback\n");
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 0, 0}));
    EXPECT_EQ(statusOverlay->x, 0.0f);
    EXPECT_EQ(statusOverlay->y, 0.0f);
    // The screen size keeps 1024 x 768, so the later 512 x 384 restore gives factors 512/1024 =
    // 0.5, and the face size becomes 12.
    EXPECT_EQ(screenWidth, 1024.0f);
    EXPECT_EQ(screenHeight, 768.0f);
    EXPECT_EQ(scaleX, 1.0f);
    EXPECT_EQ(font.get(), before);
    EXPECT_EQ(lineHeight, line);
    EXPECT_EQ(menuBar.width, barWidth);

    // Restoring scales against the size before minimizing.
    const std::string restored = quietly([] { reshapeFramebuffer(window->window(), 512, 384); });
    EXPECT_NE(restored.find("Reshapng factors 0.5, 0.5\n"), std::string::npos) << restored;
    EXPECT_EQ(font->FaceSize(), 12u);
}

TEST_F(Reshape, AFontThatCannotBeLoadedKeepsThePreviousOne)
{
    const FTPixmapFont* before = font.get();
    menuBar.fontFile = "no-such-font.ttf";
    const std::string log = quietly([] { reshapeFramebuffer(window->window(), 2048, 1536); });
    // The expected log names the relative path, then the absolute one in the fonts folder beside
    // the running executable, found through /proc/self/exe.
    const auto fonts = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fonts";
    EXPECT_NE(log.find("Could not load font fonts/no-such-font.ttf; keeping the previous font\n" +
                       (fonts / "no-such-font.ttf").string() + ": No such file or directory\n"),
              std::string::npos)
        << log;
    // The font is the same object, yet its face size is 48, so the failed load still resizes the
    // previous font.
    EXPECT_EQ(font.get(), before);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->FaceSize(), 48u);  // still resized
    EXPECT_GT(lineHeight, 0.0f);
}

TEST_F(Reshape, TheCallbackUsesTheFramebufferSize)
{
    int fbW = 0, fbH = 0;
    glfwGetFramebufferSize(window->window(), &fbW, &fbH);
    // The callback is passed 3 x 7, but the log and screenWidth show the framebuffer size read
    // from GLFW instead.
    const std::string log = quietly([] { reshapeCallback(window->window(), 3, 7); });
    EXPECT_NE(log.find("Reshaping to " + std::to_string(fbW) + "x" + std::to_string(fbH) + "\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(screenWidth, static_cast<float>(fbW));
}

TEST_F(Reshape, OpenTextBoxesAreRescaledAndTheDialogGetsTheWindow)
{
    infoDialog.window = nullptr;
    CTextInput lower, upper;
    lower.type = upper.type = 3;
    lower.x = 100;
    lower.y = 50;
    upper.x = 10;
    upper.y = 30;
    // lower is pushed first, so it sits at the bottom of the stack of open text inputs.
    ASSERT_TRUE(lower.Push());
    ASSERT_TRUE(upper.Push());
    const std::string log = quietly([] { reshapeFramebuffer(window->window(), 2048, 1536); });
    // Push leaves these globals set, so they are cleared here to stop them from referring to the
    // local inputs once the case ends.
    currentTextInput = nullptr;
    openTextInputs = 0;

    // Each box scales its own position: 100,50 becomes 200,100.
    EXPECT_EQ(lower.x, 200.0f);
    EXPECT_EQ(lower.y, 100.0f);
    EXPECT_EQ(upper.x, 20.0f);
    EXPECT_EQ(upper.y, 60.0f);
    // Bottom of the stack first.
    const auto first = log.find("CTextInput::(x,y) 100, 50\n");
    const auto second = log.find("CTextInput::(x,y) 10, 30\n");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_LT(first, second) << log;
    // infoDialog.window was cleared at the start, so this shows that the reshape itself hands the
    // dialog the window.
    EXPECT_EQ(infoDialog.window, window->window());
}

}  // namespace
