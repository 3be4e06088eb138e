// renderScene in a real window: a finished frame shows through the VGA
// palette on the GLSL image path and on the palette emulation, the last
// display copy is shown again when no frame waits, a synchronous frame is
// shown in the call that computes it, the zoom rectangle is drawn, and a
// frame is drawn exactly when something it shows changed.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "app/state.h"
#include "compute/compute_thread.h"
#include "compute/cpu_threads.h"
#include "compute/frame_buffer_pool.h"
#include "display/gl_extensions.h"
#include "display/palette_entry.h"
#include "display/render_scene.h"
#include "support/gl_test_window.h"
#include "support/window_tests.h"
#include "toolkit/glut_menu.h"
#include "toolkit/message_overlay.h"
#include "toolkit/steady_clock.h"
#include "toolkit/text.h"
#include "toolkit/text_input.h"

namespace {

// The image keeps the program's 2048 x 2048; the window shows it at a
// quarter, so window pixel (x, y) shows image pixel about (4x, 4y).
constexpr int windowSide = 512;
constexpr std::uint64_t imageSide = 2048;

// Image quadrants of known counts: blue, green, red (VGA entries 1, 2, 4)
// and entry 14 (yellow) reached through 1024 + 14.
constexpr std::uint16_t quadrantCounts[4] = {1, 2, 4, 1024 + 14};

struct Rgb {
    int r, g, b;
};

Rgb colourOf(const std::uint16_t* palette, std::uint16_t count)
{
    const PaletteEntry e = paletteEntryAt(palette, count % 1024);
    const auto to8 = [](std::uint16_t v) { return int(std::lround(v * 255.0 / 65535.0)); };
    return {to8(e.red), to8(e.green), to8(e.blue)};
}

class RenderSceneWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        window = new testsupport::GLTestWindow(windowSide, windowSide);
        if (!window->ok())
            return;
        mainWindow = window->window();
        const bool shaders = shaderExtensionsSupported();
        if (shaders)
            zgl::loadShaderEntryPoints();
        paletteBuild = std::make_unique<std::uint16_t[]>(paletteValueCount);
        livePalette = std::make_unique<std::uint16_t[]>(paletteValueCount);
        displayBuffer = std::make_unique<std::uint16_t[]>(2 * imageSide * imageSide);
        textureState.shadersAvailable = shaders;
        testing::internal::CaptureStdout();
        textureState.initialiseTextures();
        testing::internal::GetCapturedStdout();
        // The bar, the font and the widget space for this window, whatever
        // another suite's window left them at.
        menuBar.Init(windowSide, windowSide, 0, 0, "Menu Bar", {"File", "Palette"}, true,
                     "CharisSILR.ttf");
    }
    static void TearDownTestSuite()
    {
        if (window->ok())
            textureState.releaseTextures();
        mainWindow = nullptr;
        delete window;
        window = nullptr;
        paletteEmulationBuffer.reset();
        displayBuffer.reset();
        paletteInitialised = false;
    }

    void SetUp() override
    {
        if (!window->ok())
            ZENTROP_WINDOW_TEST_CANNOT_RUN("no window");
        paletteType = 0;
        syncMode = false;
        cpuMode = true;
        interopInUse = false;
        selectionVisible = false;
        useGL2 = textureState.shadersAvailable;
    }
    void TearDown() override
    {
        useGL2 = true;
        selectionVisible = false;
        syncMode = false;
        // A test that ended early leaves no box of its own open.
        currentTextInput = nullptr;
        openTextInputs = 0;
    }

    static void queueFinishedFrame(const std::uint16_t counts[4])
    {
        IterationBuffer buffer = framePool.TakeFree();
        ASSERT_TRUE(buffer);
        for (std::uint64_t y = 0; y < imageSide; ++y)
            for (std::uint64_t x = 0; x < imageSide; ++x)
                buffer[x + y * imageSide] = counts[(y >= imageSide / 2) * 2 + (x >= imageSide / 2)];
        framePool.PutFinished(std::move(buffer));
    }

    // renderScene has swapped already. Mesa's software swap copies the back
    // buffer out and leaves it holding the frame, so it is read there.
    static Rgb shown(int x, int y)
    {
        unsigned char rgb[3];
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, windowSide - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    static ::testing::AssertionResult showsQuadrants(const std::uint16_t counts[4],
                                                     const std::uint16_t* palette = vgaPaletteTable)
    {
        const int at[4][2] = {{128, 128}, {384, 128}, {128, 384}, {384, 384}};
        for (int q = 0; q < 4; ++q) {
            const Rgb got = shown(at[q][0], at[q][1]);
            const Rgb want = colourOf(palette, counts[q]);
            if (std::abs(got.r - want.r) > 1 || std::abs(got.g - want.g) > 1 ||
                std::abs(got.b - want.b) > 1)
                return ::testing::AssertionFailure()
                       << "quadrant " << q << " (count " << counts[q] << ") shows (" << got.r << ","
                       << got.g << "," << got.b << "), want (" << want.r << "," << want.g << ","
                       << want.b << ")";
        }
        return ::testing::AssertionSuccess();
    }

    // Asks for one frame of `record`, next in the queue.
    static void requestFrame(const FractalRecord& record)
    {
        {
            std::lock_guard<std::mutex> lock(pendingMutex);
            pendingFractals.assign(1, record);
        }
        std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
        framesOutstanding = 1;
    }

    // Inside the set, where no point escapes within 2,000,000,000 steps: a
    // frame that runs until the program closes.
    static FractalRecord endlessRecord()
    {
        FractalRecord endless;
        endless.xMin = endless.yMin = -0.1L;
        endless.xMax = endless.yMax = 0.1L;
        endless.maxIters = 2000000000;
        endless.maxSizeSquared = 4;
        return endless;
    }

    // After a synchronous frame that a close request ended: the window open
    // again, the record given back dropped, settings and the request count
    // as at the start.
    static void reopenAfterClose()
    {
        {
            std::lock_guard<std::mutex> lock(pendingMutex);
            pendingFractals.clear();
        }
        glfwSetWindowShouldClose(window->window(), GLFW_FALSE);
        quitRequested = false;
        stopCompute = false;
        syncMode = false;
        timingLogs = true;
        cpuThreads = nullptr;
        std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
        framesOutstanding = 1;
    }

    static std::string frame()
    {
        testing::internal::CaptureStdout();
        renderScene();
        return testing::internal::GetCapturedStdout();
    }

    static inline testsupport::GLTestWindow* window = nullptr;
};

TEST_F(RenderSceneWindow, AFinishedFrameShowsThroughThePaletteAndStaysWithoutANewOne)
{
    for (bool gl2 : {true, false}) {
        if (gl2 && !textureState.shadersAvailable)
            continue;
        SCOPED_TRACE(gl2 ? "GLSL image path" : "palette emulation");
        useGL2 = gl2;
        queueFinishedFrame(quadrantCounts);
        frame();
        EXPECT_TRUE(showsQuadrants(quadrantCounts));
        EXPECT_EQ(framePool.FinishedCount(), 0u);
        EXPECT_EQ(framePool.FreeCount(), framePoolSize) << "the buffer went straight back";
        // No new frame: the display copy is drawn again.
        frame();
        EXPECT_TRUE(showsQuadrants(quadrantCounts));
        // The texture keeps the frame: without a new one it is not loaded
        // again, so the display copy changing behind the display's back
        // does not reach the window.
        std::fill_n(displayBuffer.get(), imageSide * imageSide, std::uint16_t(2));
        requestRedraw();
        frame();
        EXPECT_TRUE(showsQuadrants(quadrantCounts));
        // Nothing is left enabled for what is drawn after the frame.
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    }
}

// Frames are shown in the order they were computed: of two waiting, the
// older first, the newer at the next pass.
TEST_F(RenderSceneWindow, TwoFinishedFramesAreShownOldestFirst)
{
    const std::uint16_t newer[4] = {4, 1024 + 14, 1, 2};
    queueFinishedFrame(quadrantCounts);
    queueFinishedFrame(newer);
    frame();
    EXPECT_TRUE(showsQuadrants(quadrantCounts)) << "the older frame first";
    frame();
    EXPECT_TRUE(showsQuadrants(newer)) << "then the newer one";
    EXPECT_EQ(framePool.FreeCount(), framePoolSize);
}

TEST_F(RenderSceneWindow, AGLSLPathDrawsWithThePaletteChosenWhileItWasOff)
{
    if (!textureState.shadersAvailable)
        GTEST_SKIP() << "no GLSL";
    queueFinishedFrame(quadrantCounts);
    frame();
    ASSERT_TRUE(showsQuadrants(quadrantCounts));

    // Shaders off, the heat map chosen (the emulation shows it), shaders on.
    useGL2 = false;
    paletteType = 1;
    frame();
    EXPECT_TRUE(showsQuadrants(quadrantCounts, livePalette.get())) << "emulation";
    useGL2 = true;
    frame();
    EXPECT_TRUE(showsQuadrants(quadrantCounts, livePalette.get())) << "GLSL image path";
    paletteType = 0;
    frame();
}

// Software rendering a frame costs a whole processor for a while: a still
// window must not be drawn again and again, and a change to anything drawn
// is drawn once, wherever it came from (no input event is involved here).
std::int64_t panelClock = 0;

TEST_F(RenderSceneWindow, AChangeToAnythingDrawnIsDrawnOnceAndNothingElseIs)
{
    statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 1.0f, [] { return panelClock; });
    menuBar.AddSubMenu(0, {"Alpha", "Beta"}, {}, "");
    menuBar.AddSubMenu(1, {"P0", "P1"}, {}, "");
    GlutMenu::CGlutMenu& file = *menuBar.GetSubMenu(0);
    // The clocks of the caret and of the scrolling labels are moved by
    // hand: at their own pace neither would step within the test.
    file.scrollInterval = 1e9;
    CTextInput box;
    box.type = 3;
    box.x = box.y = 50.0f;
    box.boxWidth = 300.0f;
    box.labelWidth = box.fieldWidth = 150.0f;
    box.entryLabels = {"Name", "Size"};
    box.entryValues = {"", "4"};
    box.maxLength = 40;
    box.blinkMs = 3'600'000;
    box.lastBlink = steadyNanoseconds();

    queueFinishedFrame(quadrantCounts);
    frame();
    struct Case {
        const char* change;
        std::function<void()> make;
        bool drawn;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a new frame", [] { queueFinishedFrame(quadrantCounts); }, true},
        {"the palette", [] { paletteType = 2; }, true},
        {"the palette back", [] { paletteType = 0; }, true},
        {"the zoom rectangle shown",
         [] {
             selectionVisible = true;
             selectionX0 = selectionY0 = 10;
             selectionX1 = selectionY1 = 50;
         },
         true},
        {"the rectangle dragged", [] { selectionX1 = 60; }, true},
        {"the rectangle hidden", [] { selectionVisible = false; }, true},
        {"the rectangle moved while hidden", [] { selectionX1 = 70; }, false},
        {"the display path", [] { useGL2 = !useGL2 && textureState.shadersAvailable; }, true},
        {"the window's picture lost", [] { requestRedraw(); }, true},
        {"a status line posted", [] { statusOverlay->AddMessage("Frame time 0.5 s"); }, true},
        {"the line still live", [] { panelClock += 500'000'000; }, false},
        {"the line expired", [] { panelClock += 2'000'000'000; }, true},
        {"the panel moved", [] { statusOverlay->x = 40.0f; }, true},
        {"the menu bar shown", [] { menuBar.visible = true; }, true},
        {"the bar's highlight moved", [] { menuBar.highlightedItem = 1; }, true},
        {"a menu opened",
         [&] {
             menuBar.highlightedItem = menuBar.openItem = 0;
             menuBar.subMenuOpen = file.visible = true;
         },
         true},
        {"an item of the open menu highlighted", [&] { file.highlightedItem = 1; }, true},
        {"an item ticked", [&] { file.SetTick(0, true); }, true},
        {"a hidden menu's highlight", [&] { menuBar.GetSubMenu(1)->highlightedItem = 1; }, false},
        {"a label renamed", [&] { file.SetItemText(1, "Gamma"); }, true},
        {"a label too long to show whole", [&] { file.SetItemText(1, std::string(200, 'G')); },
         true},
        {"its scrolling step due", [&] { file.lastScrollTime -= 2e9; }, true},
        {"a label of few but wide letters, too wide for the window",
         [&] {
             file.SetItemText(1, std::string(100, 'W'));
             EXPECT_LE(100, file.maxVisibleChars);  // it scrolls for its width alone
         },
         true},
        {"its scrolling step due", [&] { file.lastScrollTime -= 2e9; }, true},
        {"the label short again", [&] { file.SetItemText(1, "Beta"); }, true},
        {"the menu closed", [&] { file.CloseMenus(true); }, true},
        {"a text box opened", [&] { box.Push(); }, true},
        {"its text edited", [&] { box.editText = "Mandel"; box.cursor = 6; }, true},
        {"its caret moved", [&] { box.cursor = 2; }, true},
        {"its caret's blink due", [&] { box.lastBlink -= box.blinkMs * 1'000'000; }, true},
        {"its blink restarted", [&] { box.restartBlink = true; }, true},
        {"the next entry selected", [&] { box.KeyboardCallback(GLFW_KEY_DOWN, 0, ""); }, true},
        {"the widget space resized", [] { screenWidth += 1.0f; }, true},
        {"the box closed", [&] { box.KeyboardCallback(GLFW_KEY_ESCAPE, 0, ""); }, true},
        {"the menu bar hidden", [] { menuBar.visible = false; }, true},
        {"nothing at the end", [] {}, false},
    };
    // A marker in the back buffer survives only a frame not drawn.
    const auto drawn = [] {
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 1);
        frame();
        const Rgb p = shown(300, 300);
        return !(p.r == 255 && p.g == 0 && p.b == 255);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        EXPECT_EQ(drawn(), c.drawn);
        EXPECT_FALSE(drawn()) << "drawn again without a change";
    }
    screenWidth -= 1.0f;
    statusOverlay.reset();
}

TEST_F(RenderSceneWindow, TheSharedTexturePathReleasesItsTextureToTheDeviceWhenDrawn)
{
    if (!textureState.shadersAvailable)
        GTEST_SKIP() << "no GLSL";
    interopInUse = true;
    {
        // A frame finished since the last draw.
        std::lock_guard<std::recursive_mutex> lock(interopMutex);
        interopFramesFinished += 1;
    }
    frame();
    // OpenGL has finished with it: a dispatcher frame may take either one.
    EXPECT_FALSE(sharedTextureReads.drawing(0));
    EXPECT_FALSE(sharedTextureReads.drawing(1));
    interopInUse = false;
    std::lock_guard<std::recursive_mutex> lock(interopMutex);
    interopFramesFinished = 1;
}

TEST_F(RenderSceneWindow, APaletteChangeIsRebuiltAndUploadedInTheSameFrame)
{
    frame();
    paletteType = 1;
    const std::string log = frame();
    EXPECT_NE(log.find("Palette has changed\nrenderScene() - palette update\n"), std::string::npos)
        << log;
    EXPECT_EQ(frame(), "");
    paletteType = 0;
    frame();
}

// A synchronous frame runs on a thread of its own while the main thread
// waits for it, looking for the window's close request meanwhile.
TEST_F(RenderSceneWindow, ThreadsASynchronousFrameIsShownInItsCallAndEndsOnACloseRequest)
{
    queueFinishedFrame(quadrantCounts);
    frame();
    ASSERT_TRUE(showsQuadrants(quadrantCounts));

    resultBuffer = std::make_unique<std::uint16_t[]>(2 * imageSide * imageSide);
    CPUThreads workers(4, imageSide, imageSide, resultBuffer.get());
    cpuThreads = &workers;
    syncMode = true;
    timingLogs = false;

    // Every point escapes at once: counts of 0, VGA black.
    FractalRecord far;
    far.xMin = far.yMin = 10;
    far.xMax = far.yMax = 13;
    far.maxIters = 16;
    far.maxSizeSquared = 4;
    requestFrame(far);
    frame();
    const std::uint16_t black[4] = {0, 0, 0, 0};
    EXPECT_TRUE(showsQuadrants(black)) << "the frame computed in the call is shown";

    // The close request that comes meanwhile ends the frame, unshown.
    requestFrame(endlessRecord());
    window->sendProtocolMessage("WM_DELETE_WINDOW");
    frame();
    EXPECT_TRUE(quitRequested);
    EXPECT_TRUE(glfwWindowShouldClose(window->window()));
    EXPECT_TRUE(showsQuadrants(black));
    EXPECT_EQ(framePool.FreeCount(), framePoolSize) << "the abandoned frame's buffer is back";
    reopenAfterClose();
}

// A synchronous frame holds the main thread: the box closed by the choice
// that asked for the frame is shown before the frame starts, not after it.
// The pass that shows it takes the picture waiting in the pool, so while
// the frame runs the pool tells whether that pass came first.
TEST_F(RenderSceneWindow, ThreadsABoxClosedAsASynchronousFrameIsAskedForIsShownFirst)
{
    const std::uint16_t black[4] = {0, 0, 0, 0};
    queueFinishedFrame(black);
    CTextInput box;
    box.type = 3;
    box.x = box.y = 50.0f;
    box.boxWidth = 300.0f;
    box.labelWidth = box.fieldWidth = 150.0f;
    box.entryLabels = {"Name"};
    box.entryValues = {""};
    box.maxLength = 40;
    box.blinkMs = 3'600'000;
    box.lastBlink = steadyNanoseconds();
    box.Push();
    frame();
    // A point of the box's blue face.
    const int x = 200, y = 100;
    ASSERT_GT(shown(x, y).b, 150);

    resultBuffer = std::make_unique<std::uint16_t[]>(2 * imageSide * imageSide);
    CPUThreads workers(4, imageSide, imageSide, resultBuffer.get());
    cpuThreads = &workers;
    syncMode = true;
    timingLogs = false;
    // The frame runs until the close request the watcher sends.
    requestFrame(endlessRecord());
    // Red all over (VGA entry 4), waiting to be shown with the box closed.
    const std::uint16_t red[4] = {4, 4, 4, 4};
    queueFinishedFrame(red);
    box.KeyboardCallback(GLFW_KEY_ESCAPE, 0, "");

    std::atomic<bool> shownBeforeTheFrameEnded{false};
    std::thread watcher([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (framePool.FinishedCount() == 0) {
                std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
                shownBeforeTheFrameEnded = framesOutstanding > 0;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        window->sendProtocolMessageAsAnotherClient("WM_DELETE_WINDOW");
    });
    frame();
    watcher.join();
    EXPECT_TRUE(shownBeforeTheFrameEnded);
    EXPECT_TRUE(quitRequested) << "the frame ended on the close request";
    EXPECT_TRUE(showsQuadrants(red));
    const Rgb face = shown(x, y);
    EXPECT_TRUE(face.r > 150 && face.b < 20) << "the box is closed";
    reopenAfterClose();
}

TEST_F(RenderSceneWindow, TheZoomRectangleIsDrawnOverTheImage)
{
    queueFinishedFrame(quadrantCounts);
    selectionVisible = true;
    // Window pixels of a 512 x 512 framebuffer over a 2048 x 2048 image.
    selectionX0 = 100;
    selectionY0 = 100;
    selectionX1 = 300;
    selectionY1 = 200;
    frame();
    const Rgb line = shown(200, 100);
    EXPECT_NEAR(line.r, 179, 2);
    EXPECT_NEAR(line.g, 179, 2);
    EXPECT_NEAR(line.b, 0, 2);
    EXPECT_TRUE(showsQuadrants(quadrantCounts)) << "inside and outside stay the image";
}

// The dispatcher thread computes while the main thread draws, as in the
// running program: the frame reaches the window through the pool.
TEST_F(RenderSceneWindow, ThreadsDispatcherFramesReachTheWindow)
{
    queueFinishedFrame(quadrantCounts);
    frame();
    ASSERT_TRUE(showsQuadrants(quadrantCounts));

    resultBuffer = std::make_unique<std::uint16_t[]>(2 * imageSide * imageSide);
    CPUThreads workers(4, imageSide, imageSide, resultBuffer.get());
    cpuThreads = &workers;
    FractalRecord far;
    far.xMin = far.yMin = 10;
    far.xMax = far.yMax = 13;
    far.maxIters = 16;
    far.maxSizeSquared = 4;
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        pendingFractals.assign(1, far);
        liveFractal = far;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
        framesOutstanding = 1;
    }
    timingLogs = false;
    stopCompute = false;
    std::thread dispatcher(computeThread);

    const std::uint16_t black[4] = {0, 0, 0, 0};
    // A frame that shows nothing new is not drawn, so passes are cheap:
    // the wait is bounded by time, not by a count of passes.
    bool arrived = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!arrived && std::chrono::steady_clock::now() < giveUp) {
        frame();
        arrived = showsQuadrants(black);
        if (!arrived)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(arrived);

    stopDispatcher();
    dispatcher.join();
    stopCompute = false;
    timingLogs = true;
    cpuThreads = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
        framesOutstanding = 1;
    }
    std::lock_guard<std::mutex> lock(pendingMutex);
    liveFractal = FractalRecord{};
}

}  // namespace
