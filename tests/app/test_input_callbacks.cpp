// The input callbacks without a window: Shift chords and the wheel step
// through the fractal list, other key releases reach the menu bar, and the
// zoom drag takes its rectangle in image pixels.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/fractal_catalogue.h"
#include "app/fractal_list.h"
#include "app/input_callbacks.h"
#include "app/state.h"
#include "support/fractal_set_state.h"
#include "support/wait_for_state.h"
#include "toolkit/text_input.h"

namespace {

constexpr int release = GLFW_RELEASE, press = GLFW_PRESS, left = GLFW_MOUSE_BUTTON_LEFT;
constexpr int shift = GLFW_MOD_SHIFT;

class InputCallbacks : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A bar laid out with the real font (fonts/ beside the test program).
        menuBar.Init(1024, 768, 0, 0, "Menu Bar", {"File", "Palette", "Zoom", "Devices"}, true,
                     "CharisSILR.ttf");
        menuBar.AddSubMenu(0, {"Alpha", "Beta"}, nullptr, "");
    }

    void SetUp() override
    {
        reset();
        for (int i = 0; i < 4; ++i) {
            FractalRecord r = builtInFractalRecord(0, juliaDefault);
            r.name = std::string(1, 'R').append(std::to_string(i));
            fractalList.push_back(r);
        }
        currentFractal = 1;
        // Drawn already: a stop has nothing to settle onto.
        testsupport::showView(fractalList[1]);
    }
    void TearDown() override { reset(); }

    static void reset()
    {
        mainWindow = nullptr;
        fractalList.clear();
        currentFractal = -1;
        pendingFractals.clear();
        framesOutstanding = 0;
        scrollAccumulator = 0;
        zoomMode = dragging = trackCursor = selectionVisible = false;
        animating = zoomRunning = false;
        selectionX0 = selectionY0 = selectionX1 = selectionY1 = 0;
        selection = {};
        testsupport::clearView();
        menuBar.visible = false;
        menuBar.highlightedItem = 0;
        menuBar.openItem = -1;
        menuBar.subMenuOpen = false;
        menuBar.itemChosen = false;
    }

    // The names of the records queued so far.
    static std::vector<std::string> queued()
    {
        std::vector<std::string> names;
        for (const FractalRecord& r : pendingFractals)
            names.push_back(r.name);
        return names;
    }

    static void key(int k, int mods, int action = release) { keyCallback(nullptr, k, 0, action, mods); }
    static void wheel(double x, double y) { scrollCallback(nullptr, x, y); }
};

using Names = std::vector<std::string>;

TEST_F(InputCallbacks, ShiftChordsStepOnReleaseWithinTheList)
{
    struct Case {
        int key;
        int current;      // after the release
        Names queued;     // all records queued so far
    };
    // From record 1 of 4: every chord applies and queues what it lands on;
    // a step past an end moves and queues nothing.
    const Case cases[] = {
        {GLFW_KEY_RIGHT, 2, {"R2"}},
        {GLFW_KEY_END, 3, {"R2", "R3"}},
        {GLFW_KEY_RIGHT, 3, {"R2", "R3"}},
        {GLFW_KEY_LEFT, 2, {"R2", "R3", "R2"}},
        {GLFW_KEY_HOME, 0, {"R2", "R3", "R2", "R0"}},
        {GLFW_KEY_HOME, 0, {"R2", "R3", "R2", "R0", "R0"}},  // the first again: one more frame
        {GLFW_KEY_LEFT, 0, {"R2", "R3", "R2", "R0", "R0"}},
        {GLFW_KEY_UP, 0, {"R2", "R3", "R2", "R0", "R0"}},    // other chords do nothing
    };
    int expectedFrames = 0;
    for (const Case& c : cases) {
        // Held and repeated keys do nothing until released.
        key(c.key, shift, press);
        key(c.key, shift, GLFW_REPEAT);
        key(c.key, shift);
        if (c.key != GLFW_KEY_UP)
            ++expectedFrames;  // every step requests a frame, moved or not
        EXPECT_EQ(currentFractal, c.current) << "key " << c.key;
        EXPECT_EQ(queued(), c.queued) << "key " << c.key;
        EXPECT_EQ(framesOutstanding, expectedFrames) << "key " << c.key;
    }
}

TEST_F(InputCallbacks, KeysWithoutShiftGoToTheMenuBarAndChordsNeverDo)
{
    menuBar.visible = true;
    key(GLFW_KEY_RIGHT, 0);
    EXPECT_EQ(menuBar.highlightedItem, 1);
    EXPECT_EQ(currentFractal, 1);
    EXPECT_TRUE(pendingFractals.empty());

    key(GLFW_KEY_RIGHT, 0, press);  // presses never reach it
    EXPECT_EQ(menuBar.highlightedItem, 1);

    for (int chord : {GLFW_KEY_RIGHT, GLFW_KEY_LEFT, GLFW_KEY_DOWN, GLFW_KEY_ENTER})
        key(chord, shift | GLFW_MOD_CONTROL);
    EXPECT_EQ(menuBar.highlightedItem, 1);
    EXPECT_FALSE(menuBar.subMenuOpen);

    // Enter without Shift opens the highlighted item's sub-menu, "Palette"
    // has none here, so go back to "File" first.
    key(GLFW_KEY_LEFT, 0);
    key(GLFW_KEY_ENTER, 0);
    EXPECT_TRUE(menuBar.subMenuOpen);
    EXPECT_TRUE(menuBar.GetSubMenu(0)->visible);
}

TEST_F(InputCallbacks, ChordsOnAnEmptyListTouchNothing)
{
    fractalList.clear();
    currentFractal = -1;
    for (int k : {GLFW_KEY_HOME, GLFW_KEY_END, GLFW_KEY_LEFT, GLFW_KEY_RIGHT})
        key(k, shift);
    for (int i = 0; i < 5; ++i)
        wheel(0, 1);
    EXPECT_EQ(currentFractal, -1);
    EXPECT_TRUE(pendingFractals.empty());
}

TEST_F(InputCallbacks, TheWheelStepsAfterFiveWholeNotchesInOneDirection)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> events;  // (x, y) offsets
        int current;
        int sum;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"four up do nothing", {{0, 1}, {0, 1}, {0, 1}, {0, 1}}, 1, 4},
        {"the fifth up steps back", {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}, 0, 0},
        {"five down step forward", {{0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}}, 2, 0},
        {"three up, two down", {{0, 1}, {0, 1}, {0, 1}, {0, -1}, {0, -1}}, 1, 1},
        {"one big notch", {{0, 7.9}}, 0, 0},
        {"touchpad fractions truncate to 0", {{0, 0.9}, {0, 0.99}, {0, -0.9}, {0, 0.5}}, 1, 0},
        {"horizontal when there is no vertical part", {{-3, 0}, {-2, 0}}, 2, 0},
        {"horizontal ignored beside a vertical part", {{-9, 1}}, 1, 1},
        {"non-finite offsets count as nothing", {{0, nan}, {nan, 0}, {0, inf}}, 1, 0},
        {"huge offsets step once", {{0, -1e300}}, 2, 0},
    };
    for (const Case& c : cases) {
        currentFractal = 1;
        scrollAccumulator = 0;
        for (auto [x, y] : c.events)
            wheel(x, y);
        EXPECT_EQ(currentFractal, c.current) << c.what;
        EXPECT_EQ(scrollAccumulator, c.sum) << c.what;
    }
}

// ---- The zoom drag -----------------------------------------------------------

constexpr int fb = 1024;  // a 1024 x 1024 framebuffer over the 2048 x 2048 image

void mouse(int button, int action, PixelPoint at, int fbW = fb, int fbH = fb)
{
    handleMouseButton(button, action, at, fbW, fbH);
}

TEST_F(InputCallbacks, ADragTakesTheRectangleInImagePixelsAndStartsTheZoom)
{
    zoomMode = true;
    animating = zoomRunning = true;  // cycling: the press stops it
    framesOutstanding = 2;

    mouse(left, press, {100, 300});
    EXPECT_TRUE(dragging);
    EXPECT_TRUE(trackCursor);
    EXPECT_FALSE(selectionVisible);
    EXPECT_FALSE(animating);
    EXPECT_FALSE(zoomRunning);
    EXPECT_EQ(selectionX0, 100);
    EXPECT_EQ(selectionY0, 300);

    // Moving shows the rectangle and holds the frames at 0.
    handleCursorMove({70, 250});
    EXPECT_TRUE(selectionVisible);
    EXPECT_EQ(selectionX1, 70);
    EXPECT_EQ(selectionY1, 250);
    EXPECT_EQ(framesOutstanding, 0);
    framesOutstanding = 3;
    handleCursorMove({60, 30});
    EXPECT_EQ(framesOutstanding, 0);

    // Other buttons and a second press change nothing while dragging.
    mouse(GLFW_MOUSE_BUTTON_RIGHT, release, {10, 10});
    mouse(left, press, {10, 10});
    EXPECT_TRUE(dragging);
    EXPECT_EQ(selectionX0, 100);

    menuBar.highlightedItem = 2;
    menuBar.openItem = 1;
    menuBar.itemChosen = true;
    mouse(left, release, {50, 20});
    EXPECT_FALSE(dragging);
    EXPECT_FALSE(zoomMode);
    EXPECT_FALSE(trackCursor);
    EXPECT_FALSE(selectionVisible);
    EXPECT_EQ(selectionX1, 50);
    EXPECT_EQ(selectionY1, 20);
    EXPECT_EQ(selection.yMin, 40.0L);
    EXPECT_EQ(selection.yMax, 600.0L);
    EXPECT_EQ(selection.xMin, 100.0L);
    EXPECT_EQ(selection.xMax, 200.0L);
    EXPECT_EQ(framesOutstanding, 1);
    EXPECT_TRUE(animating);
    EXPECT_TRUE(menuBar.visible);
    EXPECT_FALSE(menuBar.itemChosen);
    EXPECT_EQ(menuBar.openItem, -1);
    EXPECT_EQ(menuBar.highlightedItem, 0);

    // Disarmed: moves and presses no longer do anything.
    handleCursorMove({5, 5});
    mouse(left, press, {5, 5});
    EXPECT_EQ(selectionX1, 50);
    EXPECT_FALSE(dragging);
}

TEST_F(InputCallbacks, OnlyAnArmedZoomModeStartsADrag)
{
    framesOutstanding = 2;
    animating = true;
    mouse(left, press, {100, 100});
    handleCursorMove({200, 200});
    mouse(left, release, {200, 200});
    EXPECT_FALSE(dragging);
    EXPECT_FALSE(selectionVisible);
    EXPECT_TRUE(animating);
    EXPECT_EQ(framesOutstanding, 2);
    EXPECT_EQ(selection.xMax, 0.0L);
}

TEST_F(InputCallbacks, AReleaseWithoutAreaStartsNoZoomAndStaysArmed)
{
    struct Case {
        const char* what;
        PixelPoint end;
        int fbW, fbH;
    };
    const Case cases[] = {
        {"where it began", {100, 300}, fb, fb},
        {"on the same column", {100, 20}, fb, fb},
        {"on the same row", {50, 300}, fb, fb},
        {"in a minimized window", {50, 20}, 0, 0},
    };
    for (const Case& c : cases) {
        zoomMode = true;
        framesOutstanding = 0;
        mouse(left, press, {100, 300});
        mouse(left, release, c.end, c.fbW, c.fbH);
        EXPECT_FALSE(dragging) << c.what;
        EXPECT_TRUE(zoomMode) << c.what;
        EXPECT_TRUE(trackCursor) << c.what;
        EXPECT_FALSE(animating) << c.what;
        EXPECT_EQ(framesOutstanding, 0) << c.what;
        EXPECT_EQ(selection.yMax, 0.0L) << c.what;
        // The rectangle keeps following the cursor until the next press,
        // but a frame asked for meanwhile (a record stepped to) is kept.
        framesOutstanding = 1;
        handleCursorMove({400, 400});
        EXPECT_TRUE(selectionVisible) << c.what;
        EXPECT_EQ(selectionX1, 400) << c.what;
        EXPECT_EQ(framesOutstanding, 1) << c.what;
        trackCursor = selectionVisible = false;
    }
}

TEST_F(InputCallbacks, TheMenuBarSeesEveryMouseEventFirst)
{
    // A visible bar takes a click on one of its items: the drag in progress
    // goes on and "File" opens.
    zoomMode = true;
    mouse(left, press, {600, 600});
    menuBar.visible = true;
    int hx = 0, hy = 0;
    menuBar.GetItemPosition(0, hx, hy);
    mouse(left, release, {hx + 2, hy - 2});
    EXPECT_TRUE(dragging);
    EXPECT_TRUE(menuBar.subMenuOpen);
    EXPECT_TRUE(zoomMode);
}

TEST_F(InputCallbacks, AnOpenDialogTakesEveryClickButNoShiftChord)
{
    CTextInput box;
    box.type = 1;
    ASSERT_TRUE(box.Push());
    zoomMode = true;
    mouse(left, press, {100, 100});
    mouse(left, release, {300, 300});
    EXPECT_FALSE(dragging);
    EXPECT_FALSE(animating);

    box.editText = "ab";
    box.cursor = box.textLength = 2;
    key(GLFW_KEY_BACKSPACE, shift);  // a chord: the box never sees it
    EXPECT_EQ(box.editText, "ab");
    key(GLFW_KEY_BACKSPACE, 0);
    EXPECT_EQ(box.editText, "a");
    currentTextInput = nullptr;
    openTextInputs = 0;
}

TEST(InputGeometry, CursorPositionsBecomeFramebufferPixels)
{
    struct Case {
        double x, y;
        WindowSizes sizes;
        PixelPoint expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {100.9, 20.2, {1024, 768, 1024, 768}, {100, 20}},   // unscaled: truncated
        {100.5, 20.25, {1024, 768, 2048, 1536}, {201, 40}},  // HiDPI: scaled first
        {100.5, 20.5, {0, 0, 0, 0}, {100, 20}},              // no window or minimized
        {-0.7, -3.2, {1024, 768, 1024, 768}, {0, -3}},       // toward zero
        {1e12, -1e12, {}, {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}},
        {nan, 5, {}, {0, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cursorToPixels(c.x, c.y, c.sizes), c.expected) << c.x << ", " << c.y;
}

TEST(InputGeometry, TheSelectionIsMappedInSinglePrecision)
{
    // A 1024 x 768 framebuffer over the 2048 x 2048 image: y scales by 8/3.
    const auto s = selectionInImagePixels({200, 150}, {100, 100}, 2048, 2048, 1024, 768);
    ASSERT_TRUE(s);
    const float sy = 2048.0f / 768.0f;
    EXPECT_EQ(s->yMin, static_cast<long double>(100.0f * sy));
    EXPECT_EQ(s->yMax, static_cast<long double>(150.0f * sy));
    EXPECT_EQ(s->xMin, 200.0L);
    EXPECT_EQ(s->xMax, 400.0L);
    EXPECT_NE(s->yMin, 800.0L / 3.0L);  // not the exact ratio

    EXPECT_FALSE(selectionInImagePixels({1, 1}, {2, 2}, 2048, 2048, 0, 768));
    EXPECT_FALSE(selectionInImagePixels({1, 1}, {2, 2}, 2048, 2048, 1024, 0));
}

}  // namespace

namespace {

// The dispatcher counts frames down on its own thread while the main thread
// drags: every access goes through framesOutstandingMutex.
TEST(InputThreads, DragHoldsFramesWhileTheDispatcherCounts)
{
    zoomMode = true;
    framesOutstanding = 0;
    handleMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, {10, 10}, 1024, 1024);
    std::atomic<bool> done{false};
    std::thread dispatcher([&] {
        while (!done) {
            std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
            if (framesOutstanding > 0)
                framesOutstanding -= 1;
        }
    });
    for (int i = 0; i < 2000; ++i)
        handleCursorMove({20 + i % 100, 30});
    handleMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, {300, 200}, 1024, 1024);
    // The requested frame is taken by the dispatcher.
    const bool taken = waitForState([] {
        std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
        return framesOutstanding == 0;
    });
    done = true;
    dispatcher.join();
    EXPECT_TRUE(animating);
    EXPECT_TRUE(taken);
    zoomMode = dragging = trackCursor = selectionVisible = animating = false;
}

}  // namespace
