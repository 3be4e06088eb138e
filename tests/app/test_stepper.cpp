// The animation stepper without a window: the animated zoom, cycling, the
// gate on outstanding frames and the benchmark pass with its total.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "app/fractal_catalogue.h"
#include "app/fractal_files.h"
#include "app/fractal_list.h"
#include "app/input_callbacks.h"
#include "app/device_list_test_hooks.h"
#include "app/state.h"
#include "app/stepper.h"
#include "compute/compute_frame.h"
#include "toolkit/glut_menu.h"
#include "toolkit/message_overlay.h"
#include "support/fractal_set_file.h"
#include "support/fractal_set_state.h"
#include "support/kernels_built.h"

namespace {

bool sameBits(long double a, long double b)
{
    return std::memcmp(&a, &b, 10) == 0;
}

class Stepper : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        testsupport::clearFractalSet(0);
        viewXMax = viewXMin = viewYMax = viewYMin = 0;
        animating = false;
        stepDirection = 0;
        zoomRunning = false;
        zoomFramesLeft = 1;
        benchmarkMode = false;
        benchmarkTime = 0;
        syncMode = false;
        cpuMode = true;
        paletteAutoSwitch = true;
        paletteType = 0;
        mainWindow = nullptr;
        benchmarkOverlay.reset();
        selectionShownRect.reset();
    }

    // Records of distinct ids (one per catalogue type) unless ids are given.
    static void makeList(int count, std::vector<int> ids = {})
    {
        for (int i = 0; i < count; ++i) {
            FractalRecord r = builtInFractalRecord(i % 14 == 1 ? 0 : i % 14, juliaDefault);
            r.name = std::string(1, 'R').append(std::to_string(i));
            r.id = ids.empty() ? i : ids[static_cast<std::size_t>(i)];
            r.xMin -= i;  // distinct bounds
            r.xMax += i;
            fractalList.push_back(r);
        }
        currentFractal = 0;
        applyFractal(fractalList[0]);
        liveFractal = fractalList[0];
    }

    static int outstanding() { return framesOutstanding; }

    // A finished selection in image pixels, as the mouse leaves it.
    static void selectPixels(long double yMin, long double yMax, long double xMin, long double xMax)
    {
        selection = {xMin, xMax, yMin, yMax};
    }

    // Does what the compute dispatcher promises: the oldest pending record,
    // or the live one, one per outstanding frame, timed into the benchmark
    // sum as the dispatcher times it. Each record's frame "takes" a time of
    // its own so the total shows which frames were counted; a frame between
    // a record's bounds (a zoom step) is named "step".
    void computeOneFrame()
    {
        if (framesOutstanding <= 0)
            return;
        FractalRecord record = liveFractal;
        if (!pendingFractals.empty()) {
            record = pendingFractals.front();
            pendingFractals.erase(pendingFractals.begin());
        }
        const std::string name = isARecord(record) ? record.name : "step";
        const std::int64_t before = benchmarkTime;
        countBenchmarkFrame(frameTime(record));
        (benchmarkTime != before ? counted : uncounted).push_back(name);
        --framesOutstanding;
    }
    static bool isARecord(const FractalRecord& r)
    {
        for (const FractalRecord& listed : fractalList)
            if (listed.name == r.name && sameBits(listed.xMin, r.xMin) &&
                sameBits(listed.yMax, r.yMax))
                return true;
        return false;
    }
    static std::int64_t frameTime(const FractalRecord& r)
    {
        // Record i takes 10^i seconds, so the total tells how often each
        // record was counted.
        std::int64_t t = 1000000000LL;
        for (int i = 0; i < r.id; ++i)
            t *= 10;
        return t;
    }

    // Frame-loop passes with one frame computed per pass, as renderScene
    // does in synchronous mode; keeps the console output in `log`.
    void runBenchmark()
    {
        testing::internal::CaptureStdout();
        for (int pass = 0; animating && pass < 200; ++pass) {
            runStepperIfDue();
            computeOneFrame();
        }
        log = testing::internal::GetCapturedStdout();
    }

    // A benchmark of R0..R2 run until R0 and R1 are counted; the console is
    // being captured.
    void benchmarkThreeRecordsUpToTheSecond()
    {
        makeList(3);
        benchmarkMode = true;
        animating = true;
        stepDirection = 1;
        testing::internal::CaptureStdout();
        for (int pass = 0; counted.size() < 2 && pass < 50; ++pass) {
            runStepperIfDue();
            computeOneFrame();
        }
        ASSERT_EQ(counted, (std::vector<std::string>{"R0", "R1"}));
    }

    std::vector<std::string> counted, uncounted;
    std::string log;
};

TEST_F(Stepper, ZoomAppendsOneRecordAndLandsExactlyAfterTwentyPasses)
{
    makeList(3);
    currentFractal = 1;  // the middle record
    applyFractal(fractalList[1]);
    const FractalRecord from = fractalList[1];
    // yMin, yMax, xMin, xMax in image pixels of 2048 x 2048.
    selectPixels(512, 1536, 512, 1024);
    animating = true;
    stepDirection = 0;

    ASSERT_TRUE(runStepperIfDue());
    ASSERT_EQ(fractalList.size(), 4u);
    EXPECT_EQ(currentFractal, 3);
    const FractalRecord target = fractalList[3];
    EXPECT_EQ(target.id, from.id);
    EXPECT_EQ(target.name, from.name);
    EXPECT_EQ(target.type, from.type);
    const long double w = from.xMax - from.xMin, h = from.yMax - from.yMin;
    EXPECT_TRUE(sameBits(target.xMin, from.xMin + 0.25L * w));
    EXPECT_TRUE(sameBits(target.xMax, from.xMax - 0.5L * w));
    EXPECT_TRUE(sameBits(target.yMin, from.yMin + 0.25L * h));
    EXPECT_TRUE(sameBits(target.yMax, from.yMax - 0.25L * h));
    EXPECT_TRUE(pendingFractals.empty()) << "the zoom start queues nothing";
    EXPECT_TRUE(zoomRunning);

    for (int pass = 2; pass <= zoomStepCount; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_TRUE(zoomRunning);
        framesOutstanding = 0;
        ASSERT_TRUE(runStepperIfDue());
    }
    EXPECT_FALSE(zoomRunning);
    EXPECT_FALSE(animating);
    EXPECT_EQ(fractalList.size(), 4u);
    EXPECT_TRUE(sameBits(viewXMin, target.xMin) && sameBits(viewXMax, target.xMax) &&
                sameBits(viewYMin, target.yMin) && sameBits(viewYMax, target.yMax));
    ASSERT_EQ(pendingFractals.size(), 1u);
    EXPECT_TRUE(sameBits(pendingFractals[0].xMin, target.xMin));
    EXPECT_TRUE(sameBits(liveFractal.yMax, target.yMax));

    EXPECT_FALSE(runStepperIfDue()) << "the animation is over";
}

TEST_F(Stepper, ZoomStepsMoveTheLiveRecordOneTwentiethPerPass)
{
    makeList(1);
    selectPixels(0, 1024, 0, 1024);
    animating = true;
    const long double xMax0 = viewXMax;
    runStepperIfDue();
    const long double target = fractalList[1].xMax;
    const double step = static_cast<double>((target - xMax0) / 20);
    EXPECT_EQ(zoomStep.xMax, step);
    EXPECT_TRUE(sameBits(liveFractal.xMax, xMax0 + step));
    EXPECT_EQ(outstanding(), 1);
    runStepperIfDue();
    EXPECT_TRUE(sameBits(liveFractal.xMax, xMax0 + step + step));
    EXPECT_EQ(outstanding(), 2);
}

// While a zoom animates, the picture runs steps behind the view. A press
// stops the zoom; the box released then is mapped through the picture it
// covers on screen (also when a frame still in flight at the press lands
// during the drag), not through the view ahead of it nor the stopped zoom's
// target, and the new zoom starts from that picture.
TEST_F(Stepper, ABoxDrawnDuringAZoomMapsThroughThePictureOnScreen)
{
    makeList(1);
    selectPixels(0, 1024, 1024, 2048);
    animating = true;
    PlaneRect steps[6];
    for (int pass = 1; pass <= 5; ++pass) {
        framesOutstanding = 0;
        ASSERT_TRUE(runStepperIfDue());
        steps[pass] = {viewXMin, viewXMax, viewYMin, viewYMax};
    }
    ASSERT_TRUE(zoomRunning);
    noteFrameShown(steps[2]);

    const bool menuShown = menuBar.visible;
    menuBar.visible = false;
    zoomMode = true;
    handleMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, {256, 512}, 2048, 2048);
    EXPECT_FALSE(zoomRunning);
    handleCursorMove({500, 1000});
    const PlaneRect picture = steps[3];  // the frame in flight lands
    noteFrameShown(picture);
    handleMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, {768, 1536}, 2048, 2048);
    menuBar.visible = menuShown;
    ASSERT_TRUE(animating);

    framesOutstanding = 0;
    ASSERT_TRUE(runStepperIfDue());
    ASSERT_EQ(fractalList.size(), 3u);
    const FractalRecord& box = fractalList[2];
    const long double w = picture.xMax - picture.xMin, h = picture.yMax - picture.yMin;
    EXPECT_TRUE(sameBits(box.xMin, picture.xMin + 0.125L * w));
    EXPECT_TRUE(sameBits(box.xMax, picture.xMin + 0.375L * w));
    EXPECT_TRUE(sameBits(box.yMin, picture.yMin + 0.25L * h));
    EXPECT_TRUE(sameBits(box.yMax, picture.yMin + 0.75L * h));
    EXPECT_EQ(zoomStep.xMin, static_cast<double>((box.xMin - picture.xMin) / 20));
    EXPECT_TRUE(sameBits(liveFractal.xMin, picture.xMin + zoomStep.xMin));
}

// A way of choosing a record, and the record it shows.
struct ChoiceCase {
    const char* what;
    std::function<void()> choose;
    std::string shown;
};

// The records a user can choose while a mouse zoom animates; each ends the
// zoom, so the chosen record is drawn at its own bounds, once: no step
// frame after it, and the steps' frames still waiting are dropped.
TEST_F(Stepper, ARecordChosenWhileAZoomAnimatesEndsTheZoom)
{
    const auto file = std::filesystem::temp_directory_path() /
                      ("zentrop-stepper-" + std::to_string(getpid()) + ".frac2");
    testsupport::writeSetFile(file, {testsupport::mandelbrotRecord("Loaded", 0, 64)});
    const ChoiceCase cases[] = {
        {"a catalogue record", [] { addBuiltInFractal(1, juliaDefault); }, "Julia"},
        {"the previous record", [] { stepFractal(-1, true); }, "R0"},
        {"the first record again", [] { currentFractal = 0; stepFractal(0, true); }, "R0"},
        {"a loaded set", [&file] { loadFractals(file); }, "Loaded"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        uncounted.clear();
        makeList(1);
        selectPixels(0, 1024, 0, 1024);
        animating = true;
        testing::internal::CaptureStdout();
        for (int pass = 1; pass <= 3; ++pass) {
            runStepperIfDue();
            computeOneFrame();
        }
        // The compute side falls behind: steps' frames wait.
        for (int pass = 1; pass <= 3; ++pass)
            runStepperIfDue();
        ASSERT_TRUE(zoomRunning);
        ASSERT_EQ(outstanding(), 3);
        uncounted.clear();
        c.choose();
        for (int pass = 0; pass < zoomStepCount; ++pass) {
            runStepperIfDue();
            computeOneFrame();
        }
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(zoomRunning);
        EXPECT_FALSE(animating);
        EXPECT_EQ(uncounted, std::vector<std::string>{c.shown});
        const FractalRecord& chosen = fractalList[static_cast<std::size_t>(currentFractal)];
        EXPECT_EQ(chosen.name, c.shown);
        EXPECT_TRUE(sameBits(viewXMin, chosen.xMin) && sameBits(viewYMax, chosen.yMax));
    }
    std::filesystem::remove(file);
}

// A record chosen after the release of a drag and before the stepper's
// zoom start (both in one batch of events): the zoom never starts, so no
// zoomed copy of the chosen record is made and only the record is drawn.
TEST_F(Stepper, ARecordChosenBeforeTheZoomStartsEndsItUnstarted)
{
    const ChoiceCase cases[] = {
        {"a catalogue record", [] { addBuiltInFractal(1, juliaDefault); }, "Julia"},
        {"the first record again", [] { currentFractal = 0; stepFractal(0, true); }, "R0"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        uncounted.clear();
        makeList(2);
        currentFractal = 1;
        applyFractal(fractalList[1]);
        // As the release leaves it: the box taken, one frame asked for.
        selectPixels(0, 1024, 0, 1024);
        animating = true;
        framesOutstanding = 1;
        testing::internal::CaptureStdout();
        c.choose();
        const std::size_t listed = fractalList.size();
        for (int pass = 0; pass < 2 * zoomStepCount; ++pass) {
            runStepperIfDue();
            computeOneFrame();
        }
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(animating);
        EXPECT_FALSE(zoomRunning);
        EXPECT_EQ(fractalList.size(), listed);
        EXPECT_EQ(uncounted, std::vector<std::string>{c.shown});
        const FractalRecord& chosen = fractalList[static_cast<std::size_t>(currentFractal)];
        EXPECT_EQ(chosen.name, c.shown);
        EXPECT_TRUE(sameBits(viewXMin, chosen.xMin) && sameBits(viewYMax, chosen.yMax));
    }
}

// A set loaded from a file keeps its ids; a catalogue record added after it
// starts a family of its own, so cycling onto it jumps.
TEST_F(Stepper, ACatalogueRecordAddedAfterALoadStartsANewFamily)
{
    const auto file = std::filesystem::temp_directory_path() /
                      ("zentrop-stepper-ids-" + std::to_string(getpid()) + ".frac2");
    testsupport::writeSetFile(file, {testsupport::mandelbrotRecord("Zero", 0, 64),
                                     testsupport::mandelbrotRecord("One", 1, 64)});
    testing::internal::CaptureStdout();
    nextFractalId = 1;  // one catalogue record made before the load
    ASSERT_TRUE(loadFractals(file));
    addBuiltInFractal(2, 0);
    ASSERT_EQ(fractalList.size(), 3u);
    EXPECT_EQ(fractalList[0].id, 0);
    EXPECT_EQ(fractalList[1].id, 1);
    EXPECT_EQ(fractalList[2].id, 2);
    currentFractal = 1;
    applyFractal(fractalList[1]);
    pendingFractals.clear();
    framesOutstanding = 0;
    animating = true;
    stepDirection = 1;
    runStepperIfDue();
    computeOneFrame();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(zoomRunning);
    EXPECT_EQ(uncounted, std::vector<std::string>{"Sine"});
    std::filesystem::remove(file);

    // Ids only move up, and never past the largest int.
    struct Case {
        int before;
        std::vector<int> ids;
        int after;
    };
    const Case cases[] = {{0, {0, 1}, 2}, {10, {7}, 10}, {0, {-5}, 0},
                          {3, {std::numeric_limits<int>::max()}, std::numeric_limits<int>::max()}};
    for (const Case& c : cases) {
        nextFractalId = c.before;
        std::vector<FractalRecord> records;
        for (int id : c.ids)
            records.push_back(testsupport::mandelbrotRecord("R", id, 64));
        keepIdsAbove(records);
        EXPECT_EQ(nextFractalId, c.after) << c.before;
    }
    nextFractalId = 0;
}

TEST_F(Stepper, CyclingReversesAtTheEndsAndQueuesEachJumpOnce)
{
    makeList(4);
    animating = true;
    stepDirection = 1;
    std::vector<int> indices;
    for (int pass = 0; pass < 7; ++pass) {
        pendingFractals.clear();
        framesOutstanding = 0;
        ASSERT_TRUE(runStepperIfDue());
        indices.push_back(currentFractal);
        ASSERT_EQ(pendingFractals.size(), 1u) << "pass " << pass;
        EXPECT_EQ(pendingFractals[0].name, fractalList[currentFractal].name);
    }
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 3, 2, 1, 0, 1}));
    // The view shows the record reached.
    EXPECT_TRUE(sameBits(viewXMin, fractalList[1].xMin));
}

TEST_F(Stepper, CyclingWithinAZoomFamilyAnimatesFromThePictureAndComputesTheTargetOnce)
{
    // From each end of a family of two, and back: the frames are the 19
    // steps and then the target, never the target before its steps.
    makeList(3, {7, 7, 8});
    std::vector<std::string> leg(zoomStepCount - 1, "step");
    leg.push_back("R1");
    animating = true;
    stepDirection = 1;
    for (int pass = 1; pass <= zoomStepCount; ++pass) {
        ASSERT_TRUE(runStepperIfDue());
        computeOneFrame();
    }
    EXPECT_EQ(uncounted, leg);
    EXPECT_FALSE(zoomRunning);
    EXPECT_TRUE(animating) << "cycling goes on";
    EXPECT_TRUE(sameBits(viewXMin, fractalList[1].xMin));
    EXPECT_TRUE(pendingFractals.empty());

    // A jump to the other family, then back into this one from R2's end:
    // R1 is reached from the picture of R2 (a jump again: other id).
    uncounted.clear();
    for (int pass = 0; pass < 2; ++pass) {
        runStepperIfDue();
        computeOneFrame();
    }
    EXPECT_EQ(uncounted, (std::vector<std::string>{"R2", "R1"}));
    uncounted.clear();
    for (int pass = 1; pass <= zoomStepCount; ++pass) {
        runStepperIfDue();
        computeOneFrame();
    }
    leg.back() = "R0";
    EXPECT_EQ(uncounted, leg);
    EXPECT_EQ(currentFractal, 0);
}

TEST_F(Stepper, CyclingASetOfOneRecordComputesNothing)
{
    makeList(1);
    animating = true;
    stepDirection = 1;
    for (int pass = 1; pass <= 3 * zoomStepCount; ++pass) {
        runStepperIfDue();
        computeOneFrame();
    }
    EXPECT_TRUE(uncounted.empty());
    EXPECT_EQ(outstanding(), 0);
    EXPECT_TRUE(animating) << "cycling stays on";
    EXPECT_FALSE(zoomRunning);
    EXPECT_EQ(fractalList.size(), 1u);
    EXPECT_TRUE(sameBits(viewXMin, fractalList[0].xMin) && sameBits(viewYMax, fractalList[0].yMax));
}

TEST_F(Stepper, NoPassWhileMoreThanThreeFramesAreOutstanding)
{
    makeList(3);
    animating = true;
    stepDirection = 1;
    framesOutstanding = maxFramesOutstandingForStep + 1;
    EXPECT_FALSE(runStepperIfDue());
    EXPECT_EQ(currentFractal, 0);
    EXPECT_EQ(outstanding(), 4);
    EXPECT_TRUE(pendingFractals.empty());

    framesOutstanding = maxFramesOutstandingForStep;
    EXPECT_TRUE(runStepperIfDue());
    EXPECT_EQ(currentFractal, 1);

    animating = false;
    framesOutstanding = 0;
    EXPECT_FALSE(runStepperIfDue());
    EXPECT_EQ(currentFractal, 1);
}

TEST(BenchmarkText, SecondsInTheDefaultFormat)
{
    EXPECT_EQ(benchmarkTotalText(12345678901), "Total rendering time 12.3457 s");
    EXPECT_EQ(benchmarkTotalText(0), "Total rendering time 0 s");
    EXPECT_EQ(benchmarkTotalText(1500000000), "Total rendering time 1.5 s");
}

TEST_F(Stepper, ABenchmarkComputesEachRecordOnceInsideItsRun)
{
    // Record ids and the frames the run counts, in order; record i takes
    // 10^id s, so the total shows how often each was counted.
    struct Case {
        std::vector<int> ids;
        std::vector<std::string> frames;
        std::string seconds;
    };
    std::vector<std::string> family{"R0"};
    family.insert(family.end(), zoomStepCount - 1, "step");
    family.insert(family.end(), {"R1", "R2"});
    const Case cases[] = {
        {{0}, {"R0"}, "1"},
        {{0, 1, 2}, {"R0", "R1", "R2"}, "111"},
        // A zoom family: its steps are frames of the run, its target is
        // computed once, at the zoom's end.
        {{0, 0, 2}, family, "121"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.size());
        reset();
        counted.clear();
        uncounted.clear();
        makeList(static_cast<int>(c.ids.size()), c.ids);
        benchmarkOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 30.0f);
        // As --bench leaves it: record 0 queued with two frames requested,
        // and a stale sum from frames before the benchmark.
        queueFractal(fractalList[0]);
        framesOutstanding = 2;
        benchmarkTime = 123;
        benchmarkMode = true;
        syncMode = true;
        animating = true;
        stepDirection = 1;

        // One frame computed per frame-loop pass, as renderScene does in
        // synchronous mode.
        runBenchmark();
        EXPECT_FALSE(animating);
        EXPECT_FALSE(benchmarkMode);
        EXPECT_FALSE(syncMode);
        EXPECT_EQ(counted, c.frames);
        const std::string text = "Total rendering time " + c.seconds + " s";
        ASSERT_EQ(benchmarkOverlay->Messages().size(), 1u);
        EXPECT_EQ(benchmarkOverlay->Messages()[0], text);
        EXPECT_EQ(benchmarkTime, 0);
        EXPECT_NE(log.find(text + "\n"), std::string::npos) << log;
        // Nothing before the run; afterwards only the last record is shown
        // once more.
        for (int pass = 0; pass < 2 * zoomStepCount; ++pass) {
            runStepperIfDue();
            computeOneFrame();
        }
        EXPECT_EQ(uncounted, std::vector<std::string>{c.frames.back()});
    }
}

TEST_F(Stepper, FramesAskedForDuringABenchmarkAreComputedButNotCounted)
{
    ASSERT_NO_FATAL_FAILURE(benchmarkThreeRecordsUpToTheSecond());
    // A palette chosen, and a zoom drag, which a benchmark ignores: each
    // asks for a frame of what is shown.
    requestOneMoreFrame();
    computeOneFrame();
    const bool menuShown = menuBar.visible;
    menuBar.visible = false;
    zoomMode = true;
    handleMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, {100, 100}, 2048, 2048);
    handleCursorMove({400, 300});
    handleMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, {400, 300}, 2048, 2048);
    menuBar.visible = menuShown;
    for (int pass = 0; animating && pass < 200; ++pass) {
        runStepperIfDue();
        computeOneFrame();
    }
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(counted, (std::vector<std::string>{"R0", "R1", "R2"}));
    EXPECT_EQ(uncounted, (std::vector<std::string>{"R1", "R1", "R2"}));
    EXPECT_NE(log.find("Total rendering time 111 s\n"), std::string::npos) << log;
}

TEST_F(Stepper, ABenchmarkPausedByAMousePressAndResumedKeepsItsSum)
{
    ASSERT_NO_FATAL_FAILURE(benchmarkThreeRecordsUpToTheSecond());
    // The stepping stopped without the benchmark's end, then resumed, as
    // the benchmark still has a direction.
    animating = false;
    zoomRunning = false;
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_FALSE(runStepperIfDue());
    animating = true;
    for (int pass = 0; animating && pass < 200; ++pass) {
        runStepperIfDue();
        computeOneFrame();
    }
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Total rendering time 111 s\n"), std::string::npos) << log;
}

// Whatever a stopped zoom left, the run starts at record 0 and counts its
// set's frames only.
TEST_F(Stepper, ABenchmarkFromTheMenuStartsAtRecordZeroWhateverAZoomLeft)
{
    const std::map<int, std::string> totals = {{1, "1"}, {2, "11"}};
    for (const auto& [size, seconds] : totals) {
        SCOPED_TRACE(size);
        reset();
        makeList(size);
        currentFractal = 0;  // startBenchmark's state
        zoomRunning = true;
        zoomFramesLeft = 1;
        zoomStep = {};
        framesOutstanding = 1;  // a frame still requested from before
        benchmarkMode = true;
        animating = true;
        stepDirection = 1;
        runBenchmark();
        EXPECT_NE(log.find("Total rendering time " + seconds + " s\n"), std::string::npos) << log;
    }
}

TEST_F(Stepper, ABenchmarkEndUnticksSynchronousMode)
{
    menuBar.Init(1024, 768, 0, 0, "Menu Bar", {labelFile, labelDevices}, true, "");
    menuBar.AddSubMenu(1, {labelCPU, labelSyncMode}, [](int&, GlutMenu::CGlutMenu*, void*) {},
                       labelDevices);
    GlutMenu::CGlutMenu* devices = menuBar.GetSubMenu(1);
    ASSERT_NE(devices, nullptr);
    devices->SetTick(1, true);

    makeList(1);
    benchmarkMode = true;
    syncMode = true;
    animating = true;
    stepDirection = 1;
    runBenchmark();
    EXPECT_FALSE(syncMode);
    EXPECT_FALSE(devices->ticks[1]);
    EXPECT_NE(log.find("Total rendering time "), std::string::npos);

    menuBar.Init(1024, 768, 0, 0, "Menu Bar", {}, true, "");
}

// The benchmark's kernels were built for its own sharing state; its end
// works sharing out again from the restored allowance and rebuilds when that
// or the device differs.
TEST_F(Stepper, ADeviceBenchmarkEndRestoresSharingAndRebuildsWhenTheKernelsDiffer)
{
    struct Case {
        const char* name;
        std::int64_t savedDevice;
        bool savedAllowed;
        bool wantInterop;
        bool wantBuild;
    };
    // --bench: saves nothing, so the saved device is still -1.
    const Case cases[] = {{"started by --bench:", -1, true, true, true},
                          {"same device and sharing", 0, true, true, false},
                          {"the user's sharing off comes back", 0, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        makeList(1);
        setMenuDevices({{"Gfx", false, true}});
        cpuMode = false;
        useGL2 = true;
        clDeviceIndex = 0;
        // As the benchmark start leaves it on a device that shares.
        interopAllowed = true;
        interopInUse = true;
        savedInteropAllowed = c.savedAllowed;
        savedCLDeviceIndex = c.savedDevice;
        kernelBuildState.reset();
        markKernelsBuilt();
        benchmarkMode = true;
        animating = true;
        stepDirection = 1;
        runBenchmark();
        EXPECT_EQ(interopAllowed, c.savedAllowed);
        EXPECT_EQ(interopInUse.load(), c.wantInterop);
        EXPECT_EQ(kernelBuildState.rebuildRequested(), c.wantBuild);
        EXPECT_EQ(kernelBuildState.kernelsReady(), !c.wantBuild);
        // Take back the build request, as no OpenCL thread runs here.
        while (buildSemaphore.try_acquire()) {
        }
    }
    setMenuDevices({});
    kernelBuildState.reset();
    clDeviceIndex = -1;
    savedCLDeviceIndex = -1;
    savedInteropAllowed = true;
    interopAllowed = true;
    interopInUse = false;
}

}  // namespace
