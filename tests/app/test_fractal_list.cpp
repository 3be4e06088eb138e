// The fractal list: the built-in catalogue, applying, queuing and stepping.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>
#include <thread>

#include "app/fractal_catalogue.h"
#include "app/fractal_list.h"
#include "app/state.h"
#include "compute/compute_thread.h"
#include "compute/cpu_threads.h"
#include "support/child_process.h"
#include "support/gl_test_window.h"
#include "support/fractal_set_state.h"
#include "support/wait_for_state.h"

using namespace std::chrono_literals;

namespace {

// The 80 significant bits of an x87 long double; padding bytes excluded.
bool sameBits(long double a, long double b)
{
    return std::memcmp(&a, &b, 10) == 0;
}

// Catalogue constants are the nearest doubles, widened.
long double widened(double d)
{
    return static_cast<long double>(d);
}

::testing::AssertionResult bitsEqual(const char* what, long double got, double want)
{
    if (sameBits(got, widened(want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << ": got " << static_cast<double>(got) << " (or its bits differ), want " << want;
}

// Resets the list, queue, view and palette state around each test.
class FractalListTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        testsupport::clearFractalSet(1);
        nextFractalId = 0;
        viewXMax = viewXMin = viewYMax = viewYMin = 0;
        paletteType = 0;
        paletteAutoSwitch = true;
        titleBase.clear();
        mainWindow = nullptr;
    }

    static FractalRecord named(const std::string& name, int type, int id)
    {
        FractalRecord r = builtInFractalRecord(type, juliaDefault);
        r.name = name;
        r.id = id;
        return r;
    }
};

struct RowCase {
    int type;
    const char* name;
    double xMin, xMax, yMin, yMax, cx, cy;
    int maxIters;
    double maxSizeSquared;
    int paletteType;
};

// The expected rows are written out here on purpose rather than read from
// the catalogue: compared with itself, a wrong value in the catalogue would
// pass. Julia's row is covered by the preset test below.
const RowCase rows[] = {
    {0, "Mandelbrot", -2, 2, -1.5, 1.5, 0, 0, 768, 4, 0},
    {2, "Sine", -8, 8, -4, 4, 0, 0, 256, 128, 0},
    {3, "Cosine", -8, 8, -7, 7, 0, 0, 256, 128, 0},
    {4, "Hyperbolic Sine", -5, 5, -4.5, 4.5, 0, 0, 256, 128, 0},
    {5, "Hyperbolic Cosine", -8, 8, -5.5, 5.5, 0, 0, 256, 128, 0},
    {6, " First Barnsley Fractal", -4, 4, -3, 3, 0.6, 1.1, 128, 4, 0},
    {7, " Second Barnsley Fractal", -4, 4, -3, 3, 0.6, 1.1, 128, 4, 0},
    {8, " Third Barnsley Fractal", -2.2, 1.7, -1.1, 1.1, 1, 0, 128, 4, 0},
    {9, " Barnsley-Sierpinski Fractal", -2, 2, -1.2, 1.2, 0, 0, 128, 4, 0},
    {10, " Dragon Fractal", -0.4, 1.4, -0.8, 0.8, 1.6493, 0.961, 4096, 4, 1},
    {11, "Chebyshev T5", -2, 2, -1.5, 1.5, 0, 0, 768, 16, 0},
    {12, "Hermite H4", -2, 2, -1.5, 1.5, 0, 0, 768, 16, 0},
    {13, "Legendre P3", -2, 2, -1.5, 1.5, 0, 0, 768, 16, 0},
};

void expectRow(const FractalRecord& r, const RowCase& w)
{
    SCOPED_TRACE(w.name);
    EXPECT_EQ(r.type, w.type);
    EXPECT_EQ(r.name, w.name);
    EXPECT_TRUE(bitsEqual("xMin", r.xMin, w.xMin));
    EXPECT_TRUE(bitsEqual("xMax", r.xMax, w.xMax));
    EXPECT_TRUE(bitsEqual("yMin", r.yMin, w.yMin));
    EXPECT_TRUE(bitsEqual("yMax", r.yMax, w.yMax));
    EXPECT_TRUE(bitsEqual("cx", r.cx, w.cx));
    EXPECT_TRUE(bitsEqual("cy", r.cy, w.cy));
    EXPECT_EQ(r.maxIters, w.maxIters);
    EXPECT_TRUE(bitsEqual("maxSizeSquared", r.maxSizeSquared, w.maxSizeSquared));
    EXPECT_EQ(r.paletteType, w.paletteType);
}

TEST(FractalCatalogue, EveryRowHoldsItsValuesBitForBit)
{
    for (const RowCase& w : rows)
        expectRow(builtInFractalRecord(w.type, juliaDefault), w);

    // Widened doubles, not the nearest long doubles: 0.6 differs in its
    // low bits between the two.
    const FractalRecord barnsley = builtInFractalRecord(6, 0);
    EXPECT_FALSE(sameBits(barnsley.cx, 0.6L));
    EXPECT_TRUE(sameBits(barnsley.cx, widened(0.6)));
}

struct PresetCase {
    int type, key;
    double cx, cy;
    int paletteType;
};

TEST(FractalCatalogue, JuliaPresetsByKeyAndUnknownTypesGiveJulia)
{
    const PresetCase presets[] = {
        {1, juliaSanMarco, 0, -0.75, 1},
        {1, juliaDouadysRabbit, -0.123, 0.745, 0},
        {1, juliaSiegelDisk, -0.391, -0.587, 0},
        {1, juliaDendrite, 0, -1, 0},
        {1, juliaDefault, -0.8, 0.156, 0},
        {1, 0, -0.8, 0.156, 0},
        {1, 104, -0.8, 0.156, 0},
        {14, juliaSanMarco, 0, -0.75, 1},
        {-1, juliaDouadysRabbit, -0.123, 0.745, 0},
        {1000, 7, -0.8, 0.156, 0},
    };
    for (const PresetCase& p : presets) {
        SCOPED_TRACE(::testing::Message() << "type " << p.type << " key " << p.key);
        expectRow(builtInFractalRecord(p.type, p.key),
                  {1, "Julia", -1.5, 1.5, -1.5, 1.5, p.cx, p.cy, 768, 4, p.paletteType});
    }
}

TEST_F(FractalListTest, CatalogueChoicesAppendApplyAndQueueWithIdsFromZero)
{
    framesOutstanding = 0;
    addBuiltInFractal(0, 0);
    addBuiltInFractal(10, 0);
    addBuiltInFractal(1, juliaSanMarco);

    ASSERT_EQ(fractalList.size(), 3u);
    EXPECT_EQ(currentFractal, 2);
    EXPECT_EQ(nextFractalId, 3);
    EXPECT_EQ(framesOutstanding, 3);
    const char* names[] = {"Mandelbrot", " Dragon Fractal", "Julia"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fractalList[i].id, i);
        EXPECT_EQ(fractalList[i].name, names[i]);
    }

    // Each choice is queued in order; the last one is live and applied.
    ASSERT_EQ(pendingFractals.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pendingFractals[i].id, i);
    EXPECT_EQ(liveFractal.name, "Julia");
    EXPECT_EQ(liveFractal.id, 2);
    EXPECT_TRUE(sameBits(liveFractal.cy, -0.75L));
    EXPECT_TRUE(sameBits(viewXMin, liveFractal.xMin));
    EXPECT_EQ(paletteType, 1);  // San Marco's palette

    // Records loaded from a file keep their ids; the catalogue goes on counting.
    fractalList = {named("loaded", 0, 42)};
    currentFractal = 0;
    addBuiltInFractal(2, 0);
    EXPECT_EQ(fractalList.back().id, 3);
    EXPECT_EQ(fractalList.front().id, 42);
    EXPECT_EQ(currentFractal, 1);
}

TEST_F(FractalListTest, ApplyCopiesTheViewAndSwitchesPaletteOnlyWhenAutoSwitchIsSet)
{
    const FractalRecord dragon = builtInFractalRecord(10, 0);
    std::ostringstream console;

    paletteAutoSwitch = false;
    paletteType = 2;
    applyFractal(dragon, console);
    EXPECT_EQ(paletteType, 2);
    EXPECT_TRUE(sameBits(viewXMin, widened(-0.4)));
    EXPECT_TRUE(sameBits(viewXMax, widened(1.4)));
    EXPECT_TRUE(sameBits(viewYMin, widened(-0.8)));
    EXPECT_TRUE(sameBits(viewYMax, widened(0.8)));

    paletteAutoSwitch = true;
    applyFractal(dragon, console);
    EXPECT_EQ(paletteType, 1);

    // Applying touches neither the list nor the queue.
    EXPECT_TRUE(fractalList.empty());
    EXPECT_TRUE(pendingFractals.empty());
}

TEST_F(FractalListTest, ConsoleLineIsWrittenByteForByte)
{
    std::ostringstream console;
    applyFractal(builtInFractalRecord(10, 0), console);
    EXPECT_EQ(console.str(),
              " Dragon Fractal Z-range:(-0.400000, -0.800000)-(1.400000, 0.800000), "
              "c = (1.649300,0.961000), maxIters = 4096, maxSize = 4.000000\r\n");
}

TEST_F(FractalListTest, ConsoleLineHoldsValuesOfAnySize)
{
    FractalRecord r = builtInFractalRecord(0, 0);
    r.xMin = -LDBL_MAX;
    r.xMax = LDBL_MAX;
    r.cx = std::numeric_limits<long double>::infinity();
    r.cy = std::numeric_limits<long double>::quiet_NaN();
    const std::string line = describeFractal(r);

    // LDBL_MAX has 4933 digits before the point.
    const std::string head = "Mandelbrot Z-range:(-1189731495357231765";
    EXPECT_EQ(line.compare(0, head.size(), head), 0);
    EXPECT_GT(line.size(), 2u * 4933u);
    EXPECT_NE(line.find("), c = (inf,nan), maxIters = 768, maxSize = 4.000000\r\n"),
              std::string::npos);
    const std::size_t maxAt = line.find(")-(");
    ASSERT_NE(maxAt, std::string::npos);
    EXPECT_EQ(line.compare(maxAt + 3, 19, "1189731495357231765"), 0);
}

// One stepping case: the list has three records, each of its own type.
struct StepCase {
    const char* what;
    int start;  // currentFractal before
    int direction;
    bool apply;
    bool queued;  // return value
    int end;      // currentFractal after
    bool applied;
};

TEST_F(FractalListTest, StepMovesWithinTheListAndQueuesOrRefuses)
{
    const StepCase cases[] = {
        {"next from the first", 0, +1, true, true, 1, true},
        {"next without apply", 1, +1, false, true, 2, false},
        {"previous from the last", 2, -1, true, true, 1, true},
        {"previous without apply", 1, -1, false, true, 0, false},
        {"next on the last", 2, +1, true, false, 2, false},
        {"previous on the first", 0, -1, true, false, 0, false},
        {"direction 2", 1, 2, true, false, 1, false},
        {"direction -2", 1, -2, true, false, 1, false},
        {"direction 0 re-applies", 1, 0, true, true, 1, true},
        {"direction 0 applies even without apply", 1, 0, false, true, 1, true},
        {"no current record", -1, +1, true, false, -1, false},
        {"index past the end", 3, -1, true, false, 3, false},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        fractalList = {named("A", 2, 7), named("B", 3, 8), named("C", 4, 9)};
        currentFractal = c.start;
        framesOutstanding = 5;

        ::testing::internal::CaptureStdout();
        const bool queued = stepFractal(c.direction, c.apply);
        const std::string console = ::testing::internal::GetCapturedStdout();

        EXPECT_EQ(queued, c.queued);
        EXPECT_EQ(currentFractal, c.end);
        EXPECT_EQ(framesOutstanding, 6);  // every call asks for a frame
        if (c.queued) {
            const FractalRecord& r = fractalList[c.end];
            ASSERT_EQ(pendingFractals.size(), 1u);
            EXPECT_EQ(pendingFractals[0].name, r.name);
            EXPECT_EQ(pendingFractals[0].id, r.id);
            EXPECT_EQ(liveFractal.name, r.name);
        } else {
            EXPECT_TRUE(pendingFractals.empty());
            EXPECT_EQ(liveFractal.name, "");
        }
        if (c.applied) {
            const FractalRecord& r = fractalList[c.end];
            EXPECT_TRUE(sameBits(viewXMax, r.xMax));
            EXPECT_EQ(console, describeFractal(r));
        } else {
            EXPECT_EQ(viewXMax, 0.0L);
            EXPECT_EQ(console, "");
        }
    }
}

TEST_F(FractalListTest, StepOnAnEmptyListDoesNothingButAskForAFrame)
{
    for (int direction : {-1, 0, 1}) {
        for (int current : {-1, 0}) {
            reset();
            currentFractal = current;
            framesOutstanding = 0;
            EXPECT_FALSE(stepFractal(direction, true));
            EXPECT_EQ(framesOutstanding, 1);
            EXPECT_TRUE(pendingFractals.empty());
            EXPECT_EQ(viewXMax, 0.0L);
            EXPECT_FALSE(hasCurrentFractal());
        }
    }
}

// The title of this test program's own window whose title starts with
// `prefix`, as the display server has it.
std::string xwinTitle(const std::string& prefix)
{
    return testsupport::xwin("title", getpid(), {}, prefix);
}

void noScroll(GLFWwindow*, double, double) {}

TEST_F(FractalListTest, WindowTitleNamesTheRecordInUtf8AndStepUnhooksTheWheel)
{
    FractalRecord dragon = builtInFractalRecord(10, 0);
    titleBase = "FractalListTitle 1.0";
    EXPECT_EQ(fractalWindowTitle(dragon), "FractalListTitle 1.0  Dragon Fractal");

    testsupport::GLTestWindow window(320, 240, "FractalListTitle");
    ASSERT_TRUE(window.ok());
    mainWindow = window.window();

    std::ostringstream console;
    applyFractal(dragon, console);
    glfwPollEvents();
    EXPECT_EQ(xwinTitle("FractalListTitle"), "FractalListTitle 1.0  Dragon Fractal");

    // A name holding bytes that are not UTF-8 (read from a file) reaches the
    // window manager cleaned, as the path in the title is; the record keeps
    // its bytes.
    FractalRecord odd = dragon;
    odd.name = std::string("bad \xff\xc3 end");
    const std::string cleaned = "FractalListTitle 1.0 bad \xef\xbf\xbd\xef\xbf\xbd end";
    EXPECT_EQ(fractalWindowTitle(odd), cleaned);
    applyFractal(odd, console);
    glfwPollEvents();
    EXPECT_EQ(xwinTitle("FractalListTitle"), cleaned);
    EXPECT_EQ(odd.name, std::string("bad \xff\xc3 end"));

    // Stepping unregisters the wheel whether or not it moves.
    fractalList = {dragon};
    currentFractal = 0;
    for (int direction : {+1, 0}) {
        glfwSetScrollCallback(mainWindow, noScroll);
        ::testing::internal::CaptureStdout();
        stepFractal(direction, false);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(glfwSetScrollCallback(mainWindow, nullptr), nullptr);
    }
    mainWindow = nullptr;
}

// The program's state a dispatcher thread reads, set for small CPU frames
// and put back as it was.
class SmallCPUDispatch {
public:
    static constexpr std::uint64_t side = 16;

    SmallCPUDispatch()
        : width_(imageWidth), height_(imageHeight), cpuMode_(cpuMode), syncMode_(syncMode),
          timingLogs_(timingLogs), initialised_(textureState.initialised.load())
    {
        imageWidth = imageHeight = side;
        resultBuffer = std::make_unique<std::uint16_t[]>(2 * side * side);
        cpuMode = true;
        syncMode = false;
        timingLogs = false;
        textureState.initialised = true;
        ::testing::internal::CaptureStdout();
        workers_ = std::make_unique<CPUThreads>(2, side, side, resultBuffer.get());
        ::testing::internal::GetCapturedStdout();
        cpuThreads = workers_.get();
    }

    ~SmallCPUDispatch()
    {
        while (IterationBuffer b = popFinishedBuffer())
            returnFreeBuffer(std::move(b));
        cpuThreads = nullptr;
        workers_.reset();
        resultBuffer.reset();
        imageWidth = width_;
        imageHeight = height_;
        cpuMode = cpuMode_;
        syncMode = syncMode_;
        timingLogs = timingLogs_;
        textureState.initialised = initialised_;
        std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
        framesOutstanding = 0;
    }

    // The image the pool makes for `r` in single precision.
    std::vector<std::uint16_t> imageOf(const FractalRecord& r)
    {
        cpuThreads->RunFrame(1, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                             r.maxSizeSquared, r.type);
        return {resultBuffer.get(), resultBuffer.get() + side * side};
    }

private:
    std::uint64_t width_, height_;
    bool cpuMode_, syncMode_, timingLogs_, initialised_;
    std::unique_ptr<CPUThreads> workers_;
};

// Records arrive while the real dispatcher drains the queue on its own
// thread: each is queued, then its frame requested, as a step does. Every
// frame then finds its record waiting, so the frames come out in the order
// the records went in, each computed from its own record.
TEST_F(FractalListTest, ThreadsQueueWhileTheDispatcherDrains)
{
    constexpr int records = 150;
    SmallCPUDispatch dispatch;
    {
        std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
        framesOutstanding = 0;
    }
    // The iteration limit tells the frames apart.
    std::vector<FractalRecord> queued;
    std::vector<std::vector<std::uint16_t>> expected;
    for (int i = 0; i < records; ++i) {
        FractalRecord r = builtInFractalRecord(0, 0);
        r.id = i;
        r.maxIters = 1 + i;
        queued.push_back(r);
        expected.push_back(dispatch.imageOf(r));
    }

    std::thread dispatcher(computeThread);
    std::vector<std::vector<std::uint16_t>> shown;
    int made = 0;
    const auto giveUp = std::chrono::steady_clock::now() + stateWaitLimit;
    while (shown.size() < std::size_t(records) && std::chrono::steady_clock::now() < giveUp) {
        // A few records ahead of the frames taken: each arrives while the
        // dispatcher is inside an earlier frame.
        if (made < records && made - static_cast<int>(shown.size()) < 3) {
            queueFractal(queued[made++]);
            requestOneMoreFrame();
        }
        wakeDispatcher();
        if (IterationBuffer b = popFinishedBuffer()) {
            shown.emplace_back(b.get(), b.get() + SmallCPUDispatch::side * SmallCPUDispatch::side);
            returnFreeBuffer(std::move(b));
        } else {
            std::this_thread::sleep_for(100us);
        }
    }
    stopDispatcher();
    dispatcher.join();
    stopCompute = false;

    ASSERT_EQ(shown.size(), std::size_t(records));
    for (int i = 0; i < records; ++i)
        EXPECT_EQ(shown[i], expected[i]) << "frame " << i;
    std::lock_guard<std::mutex> lock(pendingMutex);
    EXPECT_TRUE(pendingFractals.empty());
    EXPECT_EQ(liveFractal.id, records - 1);
}

TEST(FractalListStartup, TheBinaryAppliesTheCatalogueMandelbrotAtStartup)
{
    testsupport::ChildProcess p({testsupport::zentropBinary()});
    ASSERT_TRUE(p.waitForOutput("OpenGL 2.0 is ", 60s)) << p.out() << p.err();
    testsupport::closeWindowOf(p);
    EXPECT_EQ(p.waitExit(60s), std::optional<int>(0));
    EXPECT_NE(p.out().find("\nMandelbrot Z-range:(-2.000000, -1.500000)-(2.000000, 1.500000), "
                           "c = (0.000000,0.000000), maxIters = 768, maxSize = 4.000000\r\n"),
              std::string::npos)
        << p.out();
}

}  // namespace
