// Animations stopped partway, through the real menus and mouse handling:
// whatever stops a drag zoom, a cycling zoom or a benchmark, once the
// program is at rest the picture shown and the view are those of the
// current record, and a benchmark computes exactly the frames of its set.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstring>
#include <functional>
#include <future>
#include <thread>
#include <iostream>
#include <sstream>
#include <mutex>
#include <string>
#include <vector>

#include "app/fractal_catalogue.h"
#include "app/fractal_list.h"
#include "app/input_callbacks.h"
#include "app/menu_commands.h"
#include "app/stepper.h"
#include "compute/compute_frame.h"
#include "compute/shown_frame_rect.h"
#include "menu_test_fixture.h"

namespace {

using menutest::frames;
using menutest::ticked;

bool sameBits(long double a, long double b)
{
    return std::memcmp(&a, &b, 10) == 0;
}

bool sameRect(const PlaneRect& a, const PlaneRect& b)
{
    return sameBits(a.xMin, b.xMin) && sameBits(a.xMax, b.xMax) && sameBits(a.yMin, b.yMin) &&
           sameBits(a.yMax, b.yMax);
}

class AnimationStops : public menutest::MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        build();
        counted.clear();
        countedTime = 0;
        picture = {};
        benchmarkOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 30.0f);
        // The records' console lines are not this test's business.
        consoleBefore = std::cout.rdbuf(console.rdbuf());
    }
    void TearDown() override
    {
        std::cout.rdbuf(consoleBefore);
        dragging = false;
        trackCursor = false;
        selectionShownRect.reset();
        MenuTest::TearDown();
    }

    // R0, R1, R2: one zoom family, each inside the one before; R3 of its
    // own family. Frames are named by the index of their record ("R4" for
    // a fifth), as a zoom's record keeps the name it was made from.
    static void makeSet()
    {
        for (int i = 0; i < 4; ++i) {
            FractalRecord r = builtInFractalRecord(0, 0);
            r.name = std::string(1, 'R').append(std::to_string(i));
            r.id = i < 3 ? 0 : 1;
            const long double shrink = 1.0L / (1 + i);
            r.xMin *= shrink;
            r.xMax *= shrink;
            r.yMin *= shrink;
            r.yMax *= shrink;
            fractalList.push_back(r);
        }
        currentFractal = 0;
        applyFractal(fractalList[0]);
        queueFractal(fractalList[0]);
        framesOutstanding = 1;
    }

    // What the dispatcher does for one requested frame: the oldest queued
    // record, or the live one, timed into a running benchmark. A record of
    // the list takes 1 s (R3: 4 s...), a view between records 1 ms.
    void computeOneFrame()
    {
        std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
        if (framesOutstanding <= 0)
            return;
        FractalRecord record;
        {
            std::lock_guard<std::mutex> pending(pendingMutex);
            record = liveFractal;
            if (!pendingFractals.empty()) {
                record = pendingFractals.front();
                pendingFractals.erase(pendingFractals.begin());
            }
        }
        std::string name = "step";
        std::int64_t time = 1000000;
        for (std::size_t i = 0; i < fractalList.size(); ++i)
            if (sameRect(planeRectOf(fractalList[i]), planeRectOf(record))) {
                name = std::string(1, 'R').append(std::to_string(i));
                time = 1000000000LL * static_cast<std::int64_t>(i + 1);
            }
        const std::int64_t before = benchmarkTime;
        countBenchmarkFrame(time);
        if (benchmarkTime != before) {
            counted.push_back(name);
            countedTime += time;
        }
        noteFrameShown(planeRectOf(record));
        picture = planeRectOf(record);
        --framesOutstanding;
    }

    // Frame-loop passes: a stepper pass, then the frames asked for.
    void passes(int count)
    {
        for (int pass = 0; pass < count; ++pass) {
            runStepperIfDue();
            computeOneFrame();
        }
    }

    // Until nothing animates and every frame asked for is computed.
    void settle()
    {
        for (int pass = 0; pass < 400 && (animating || frames() > 0); ++pass)
            passes(1);
        ASSERT_FALSE(animating);
        ASSERT_EQ(frames(), 0);
    }

    static void armZoom() { choose({"Zoom"}); }

    static void drag(PixelPoint from, PixelPoint to)
    {
        handleMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, from, 2048, 2048);
        if (from.x != to.x || from.y != to.y)
            handleCursorMove(to);
        handleMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, to, 2048, 2048);
    }

    // At rest the window shows the current record: the view, and the
    // picture last computed.
    void expectCurrentRecordShown()
    {
        ASSERT_TRUE(hasCurrentFractal());
        const FractalRecord& current = fractalList[static_cast<std::size_t>(currentFractal)];
        const PlaneRect view{viewXMin, viewXMax, viewYMin, viewYMax};
        EXPECT_TRUE(sameRect(view, planeRectOf(current))) << current.name;
        EXPECT_TRUE(sameRect(picture, planeRectOf(current))) << current.name;
    }

    std::vector<std::string> counted;
    std::int64_t countedTime = 0;
    PlaneRect picture;
    std::ostringstream console;
    std::streambuf* consoleBefore = nullptr;
};

// The ways an animation is stopped partway, each with whether a new zoom
// follows it (then the box's own record ends the animation).
struct Stop {
    const char* what;
    std::function<void()> stop;
    bool newZoom;
};

TEST_F(AnimationStops, ADragZoomStoppedPartwayEndsOnARecord)
{
    const Stop stops[] = {
        {"a click that encloses no area",
         [] {
             armZoom();
             drag({300, 300}, {300, 300});
         },
         false},
        {"a click on one row",
         [] {
             armZoom();
             drag({300, 300}, {900, 300});
         },
         false},
        {"a box drawn on the picture",
         [] {
             armZoom();
             drag({512, 512}, {1024, 1024});
         },
         true},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.what);
        TearDown();
        SetUp();
        makeSet();
        passes(1);
        armZoom();
        drag({0, 0}, {1024, 1024});
        passes(5);
        ASSERT_TRUE(zoomRunning);
        const int zoomTarget = currentFractal;
        s.stop();
        settle();
        expectCurrentRecordShown();
        if (s.newZoom)
            EXPECT_EQ(currentFractal, static_cast<int>(fractalList.size()) - 1);
        else
            EXPECT_EQ(currentFractal, zoomTarget);
    }
}

TEST_F(AnimationStops, ACyclingZoomStoppedPartwayEndsOnItsRecordAndCyclingStops)
{
    const Stop stops[] = {
        {"Cycle chosen again", [] { choose({"File", "Cycle"}); }, false},
        {"a click that encloses no area",
         [] {
             armZoom();
             drag({300, 300}, {300, 300});
         },
         false},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.what);
        TearDown();
        SetUp();
        makeSet();
        passes(1);
        choose({"File", "Cycle"});
        ASSERT_TRUE(ticked(fileMenu(), "Cycle"));
        passes(5);
        ASSERT_TRUE(zoomRunning);
        ASSERT_EQ(currentFractal, 1);
        s.stop();
        settle();
        EXPECT_EQ(currentFractal, 1);
        expectCurrentRecordShown();
    }
}

// A benchmark started while another animation still has steps left
// computes exactly the frames of its set, from record 0.
TEST_F(AnimationStops, ABenchmarkStartedMidAnimationComputesOnlyItsSet)
{
    const std::vector<std::string> family = [] {
        std::vector<std::string> frames{"R0"};
        for (const char* record : {"R1", "R2"}) {
            frames.insert(frames.end(), zoomStepCount - 1, "step");
            frames.push_back(record);
        }
        frames.push_back("R3");
        return frames;
    }();
    const Stop starts[] = {
        {"during a drag zoom",
         [] {
             armZoom();
             drag({0, 0}, {1024, 1024});
         },
         true},
        {"during a cycling zoom", [] { choose({"File", "Cycle"}); }, false},
    };
    for (const Stop& s : starts) {
        SCOPED_TRACE(s.what);
        TearDown();
        SetUp();
        makeSet();
        passes(1);
        s.stop();
        passes(2);
        // The compute side falls behind: the steps' frames wait.
        runStepperIfDue();
        ASSERT_TRUE(zoomRunning);
        ASSERT_GT(frames(), 0);
        const std::size_t setSize = fractalList.size();
        choose({"File", "Benchmark"});
        EXPECT_FALSE(ticked(fileMenu(), "Cycle"));
        settle();
        std::vector<std::string> want = family;
        if (setSize == 5)
            want.push_back("R4");  // the drag zoom's record
        EXPECT_EQ(counted, want);
        const std::string total = benchmarkTotalText(countedTime);
        ASSERT_EQ(benchmarkOverlay->Messages().size(), 1u);
        EXPECT_EQ(benchmarkOverlay->Messages()[0], total);
        EXPECT_EQ(stepDirection, 0);
        EXPECT_FALSE(ticked(fileMenu(), "Cycle"));
        expectCurrentRecordShown();
        // The item does what its tick says: it starts cycling.
        choose({"File", "Cycle"});
        EXPECT_EQ(stepDirection, 1);
        EXPECT_TRUE(ticked(fileMenu(), "Cycle"));
    }
}

// Whatever the user does during a benchmark, short of ending it, every
// record of its set is computed and only the run's frames count.
TEST_F(AnimationStops, ABenchmarkComputesEveryRecordWhateverTheUserDoes)
{
    const Stop actions[] = {
        {"a box dragged", [] {
             armZoom();
             drag({100, 100}, {900, 700});
         }, false},
        {"a click that encloses no area", [] {
             armZoom();
             drag({300, 300}, {300, 300});
         }, false},
        {"the next record chosen", [] { stepFractal(+1, true); }, false},
        {"a palette chosen", [] { choose({"Palette", "Red heatmap"}); }, false},
    };
    for (const Stop& s : actions) {
        SCOPED_TRACE(s.what);
        TearDown();
        SetUp();
        makeSet();
        passes(1);
        choose({"File", "Benchmark"});
        passes(6);  // five steps into the zoom from R0 to R1
        ASSERT_TRUE(zoomRunning);
        ASSERT_EQ(counted.size(), 6u);
        s.stop();
        settle();
        std::vector<std::string> records;
        for (const std::string& name : counted)
            if (name != "step")
                records.push_back(name);
        EXPECT_EQ(records, (std::vector<std::string>{"R0", "R1", "R2", "R3"}));
        ASSERT_EQ(benchmarkOverlay->Messages().size(), 1u);
        EXPECT_EQ(benchmarkOverlay->Messages()[0], benchmarkTotalText(countedTime));
        EXPECT_FALSE(syncMode);
        expectCurrentRecordShown();
    }
}

TEST_F(AnimationStops, CycleDuringABenchmarkEndsItOnTheCurrentRecordWithoutATotal)
{
    makeSet();
    passes(1);
    choose({"File", "Cycle"});
    choose({"File", "Benchmark"});
    EXPECT_FALSE(ticked(fileMenu(), "Cycle"));
    passes(6);
    ASSERT_TRUE(zoomRunning);
    choose({"File", "Cycle"});
    EXPECT_FALSE(benchmarkMode);
    EXPECT_FALSE(ticked(fileMenu(), "Cycle"));
    settle();
    EXPECT_EQ(stepDirection, 0);
    EXPECT_FALSE(syncMode);
    EXPECT_TRUE(benchmarkOverlay->Messages().empty());
    EXPECT_EQ(currentFractal, 1);
    expectCurrentRecordShown();
}

// A benchmark chosen while a kernel build (or a frame) holds the frame
// lock: the frame loop goes on, and the run begins once the lock is free,
// with none of what was asked for before it.
TEST_F(AnimationStops, ABenchmarkWaitsForABuildWithoutHoldingUpTheWindow)
{
    makeSet();
    std::promise<void> held, release;
    std::thread build([&] {
        std::lock_guard<std::mutex> frame(computeFrameMutex);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    choose({"File", "Benchmark"});
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_FALSE(runStepperIfDue());
    EXPECT_EQ(frames(), 1) << "the frame asked for before is still asked for";
    release.set_value();
    build.join();
    settle();
    EXPECT_EQ(counted.front(), "R0");
    EXPECT_EQ(counted.back(), "R3");
    EXPECT_EQ(counted.size(), 2u * zoomStepCount + 2);
}

}  // namespace
