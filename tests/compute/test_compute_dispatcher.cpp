// The frame step and the dispatcher thread: gates, record order, the
// request count, the pool under pressure, timing lines, and a threaded run
// with the main thread taking and returning buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <regex>
#include <thread>
#include <vector>

#include "app/state.h"
#include "compute/compute_frame.h"
#include "compute/compute_thread.h"
#include "compute/cpu_threads.h"
#include "compute/cpu_threads_test_hooks.h"
#include "compute/frame_buffer_pool.h"
#include "compute/shown_frame_rect.h"
#include "opencl_fake_api.h"
#include "support/stdout_capture.h"
#include "support/wait_for_state.h"
#include "toolkit/message_overlay.h"
#include "support/kernels_built.h"

using namespace std::chrono_literals;

namespace {

using Image = std::vector<std::uint16_t>;

FractalRecord makeRecord(int type, long double xMin, int maxIters, const std::string& name)
{
    FractalRecord r;
    r.xMin = xMin;
    r.xMax = xMin + 3.0L;
    r.yMin = -1.5L;
    r.yMax = 1.5L;
    r.cx = -0.4L;
    r.cy = 0.6L;
    r.type = type;
    r.maxIters = maxIters;
    r.maxSizeSquared = 4.0L;
    r.name = name;
    return r;
}

void setFramesOutstanding(int n)
{
    std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
    framesOutstanding = n;
}

int outstanding()
{
    std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
    return framesOutstanding;
}

std::vector<std::string> pendingNames()
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    std::vector<std::string> names;
    for (const auto& r : pendingFractals)
        names.push_back(r.name);
    return names;
}

std::size_t freeCount()
{
    return framePool.FreeCount();
}

std::size_t finishedCount()
{
    return framePool.FinishedCount();
}

// A small image keeps every frame cheap, also under ThreadSanitizer.
class Dispatcher : public ::testing::Test {
protected:
    static constexpr std::uint64_t side = 64;

    void SetUp() override
    {
        imageWidth = imageHeight = side;
        resultBuffer = std::make_unique<std::uint16_t[]>(2 * side * side);
        workers = std::make_unique<CPUThreads>(4, side, side, resultBuffer.get());
        cpuThreads = workers.get();

        cpuMode = true;
        syncMode = false;
        useDouble = false;
        useExtended = false;
        interopInUse = false;
        kernelBuildState.reset();
        stopCompute = false;
        timingLogs = false;
        benchmarkMode = false;
        textureState.initialised = true;
        setFramesOutstanding(0);
        {
            std::lock_guard<std::mutex> lock(pendingMutex);
            pendingFractals.clear();
            liveFractal = live;
        }
    }

    void TearDown() override
    {
        while (IterationBuffer b = popFinishedBuffer())
            returnFreeBuffer(std::move(b));
        EXPECT_EQ(freeCount(), framePoolSize);
        statusOverlay.reset();
        textureState.initialised = false;
        cpuThreads = nullptr;
        workers.reset();
        cpuThreadsHooks::wakeHookForTesting = nullptr;
        resultBuffer.reset();
        imageWidth = savedWidth;
        imageHeight = savedHeight;
        stopCompute = false;
        syncMode = false;
        timingLogs = true;
        benchmarkMode = false;
        setFramesOutstanding(1);
        std::lock_guard<std::mutex> lock(pendingMutex);
        pendingFractals.clear();
        liveFractal = FractalRecord{};
    }

    static void queue(const FractalRecord& r)
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        pendingFractals.push_back(r);
    }

    // The image the worker pool makes for `r` in single precision.
    Image imageOf(const FractalRecord& r)
    {
        cpuThreads->RunFrame(1, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                             r.maxSizeSquared, r.type);
        return Image(resultBuffer.get(), resultBuffer.get() + side * side);
    }

    static Image copyOut(const IterationBuffer& b) { return Image(b.get(), b.get() + side * side); }

    // Every finished frame, oldest first, each buffer given back.
    static std::vector<Image> takeFinished()
    {
        std::vector<Image> frames;
        while (IterationBuffer b = popFinishedBuffer()) {
            frames.push_back(copyOut(b));
            returnFreeBuffer(std::move(b));
        }
        return frames;
    }

    static void endDispatcher(std::thread& t)
    {
        stopDispatcher();
        t.join();
    }

    const FractalRecord mandelbrot = makeRecord(0, -2.0L, 40, "queued Mandelbrot");
    const FractalRecord julia = makeRecord(1, -1.5L, 30, "queued Julia");
    const FractalRecord live = makeRecord(11, -1.2L, 20, "live Chebyshev");

    // Taken when the fixture is built, so a case that runs SetUp and
    // TearDown again still restores the program's size.
    const std::uint64_t savedWidth = imageWidth, savedHeight = imageHeight;
    std::unique_ptr<CPUThreads> workers;
};

// ---- Gates --------------------------------------------------------------

struct Gate {
    const char* name;
    bool interopArgument;
    std::function<void()> close;
};

TEST_F(Dispatcher, ClosedGateChangesNothing)
{
    const Gate gates[] = {
        {"nothing outstanding", false, [] { setFramesOutstanding(0); }},
        {"count below zero", false, [] { setFramesOutstanding(-2); }},
        {"texture state not ready", false, [] { textureState.initialised = false; }},
        {"rebuild pending", false, [] { kernelBuildState.request(); }},
        {"rebuild pending on the CPU with shared textures",
         true, [] { interopInUse = true; kernelBuildState.request(); }},
        {"caller serves shared textures, none in use", true, [] {}},
        {"shared textures in use, caller serves buffers", false, [] { interopInUse = true; }},
        {"device without kernels", false, [] { cpuMode = false; }},
    };
    for (const Gate& gate : gates) {
        SCOPED_TRACE(gate.name);
        SetUp();
        timingLogs = true;
        benchmarkMode = true;
        {
            std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
            benchmarkTime = 0;
        }
        queue(mandelbrot);
        setFramesOutstanding(1);
        gate.close();
        const int countBefore = outstanding();

        testing::internal::CaptureStdout();
        EXPECT_FALSE(computeFrame(gate.interopArgument));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

        EXPECT_EQ(pendingNames(), std::vector<std::string>{mandelbrot.name});
        EXPECT_EQ(outstanding(), countBefore);
        EXPECT_EQ(freeCount(), framePoolSize);
        EXPECT_EQ(finishedCount(), 0u);
        std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
        EXPECT_EQ(benchmarkTime, 0);
        TearDown();
    }
}

TEST_F(Dispatcher, StopIsSeenAfterTheDisplayGatesBeforeTheCount)
{
    queue(mandelbrot);
    stopCompute = true;

    textureState.initialised = false;
    EXPECT_FALSE(computeFrame(false));
    EXPECT_FALSE(computeFrame(true));

    textureState.initialised = true;
    setFramesOutstanding(0);
    EXPECT_TRUE(computeFrame(false));
    setFramesOutstanding(1);
    cpuMode = false;  // no kernels either
    EXPECT_TRUE(computeFrame(false));

    EXPECT_EQ(outstanding(), 1);
    EXPECT_EQ(pendingNames().size(), 1u);
    EXPECT_EQ(finishedCount(), 0u);
}

// ---- Records and the request count -------------------------------------

TEST_F(Dispatcher, QueuedRecordsOldestFirstThenTheLiveRecordEachWithItsOwnFormula)
{
    const Image expected[] = {imageOf(mandelbrot), imageOf(julia), imageOf(live)};
    ASSERT_NE(expected[0], expected[1]);
    ASSERT_NE(expected[1], expected[2]);

    queue(mandelbrot);
    queue(julia);
    setFramesOutstanding(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(computeFrame(false));
    EXPECT_EQ(outstanding(), 0);
    EXPECT_TRUE(pendingNames().empty());

    // Nothing outstanding: a further step computes nothing.
    EXPECT_FALSE(computeFrame(false));

    const auto frames = takeFinished();
    ASSERT_EQ(frames.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i], expected[i]) << "frame " << i;
}

TEST_F(Dispatcher, EachFrameUsesOneRequestAndAtMostOneQueuedRecord)
{
    queue(mandelbrot);
    setFramesOutstanding(2);
    computeFrame(false);
    EXPECT_EQ(outstanding(), 1);
    EXPECT_TRUE(pendingNames().empty());
    computeFrame(false);
    EXPECT_EQ(outstanding(), 0);

    // A record queued without a request waits for one.
    queue(julia);
    computeFrame(false);
    EXPECT_EQ(pendingNames(), std::vector<std::string>{julia.name});
    EXPECT_EQ(takeFinished().size(), 2u);
}

// The requests are cancelled while a frame is computed (a zoom drag holds
// the frames) and one is made after (a record stepped to): the frame in
// progress owes nothing at its end, so the later request is still owed and
// the stepped-to record is computed by the next step.
TEST_F(Dispatcher, AFrameWhoseRequestWasCancelledTakesNoLaterRequest)
{
    cpuThreads = nullptr;
    workers.reset();
    std::atomic<bool> armed{true};
    cpuThreadsHooks::wakeHookForTesting = [&](int) {
        if (!armed.exchange(false))
            return;
        cancelFrameRequests();
        queue(julia);
        requestOneMoreFrame();
    };
    workers = std::make_unique<CPUThreads>(1, side, side, resultBuffer.get(), 1);
    cpuThreads = workers.get();

    queue(mandelbrot);
    setFramesOutstanding(1);
    computeFrame(false);
    EXPECT_EQ(outstanding(), 1);
    EXPECT_EQ(pendingNames(), std::vector<std::string>{julia.name});
    computeFrame(false);
    EXPECT_EQ(outstanding(), 0);
    EXPECT_TRUE(pendingNames().empty());
    EXPECT_EQ(takeFinished().size(), 2u);
}

TEST_F(Dispatcher, CPUFramesUseTheChosenThreadCount)
{
    const int savedCount = cpuThreadCount;
    for (int count : {1, 3}) {
        SCOPED_TRACE(count);
        cpuThreadCount = count;
        const auto before = cpuThreads->BandsPerWorker();
        setFramesOutstanding(1);
        computeFrame(false);
        const auto after = cpuThreads->BandsPerWorker();
        for (size_t w = 0; w < after.size(); ++w) {
            if (static_cast<int>(w) < count)
                continue;
            EXPECT_EQ(after[w], before[w]) << "worker " << w + 1 << " is not among the chosen";
        }
        EXPECT_EQ(takeFinished().size(), 1u);
    }
    cpuThreadCount = savedCount;
}

TEST_F(Dispatcher, WithEveryBufferHeldTheRequestWaitsAndLosesNothing)
{
    std::vector<IterationBuffer> held;
    while (IterationBuffer b = framePool.TakeFree())
        held.push_back(std::move(b));
    ASSERT_EQ(held.size(), framePoolSize);

    timingLogs = true;
    benchmarkMode = true;
    {
        std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
        benchmarkTime = 0;
    }
    queue(mandelbrot);
    setFramesOutstanding(1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(computeFrame(false));
    EXPECT_FALSE(computeFrame(false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(pendingNames(), std::vector<std::string>{mandelbrot.name});
    EXPECT_EQ(outstanding(), 1);
    EXPECT_EQ(finishedCount(), 0u);
    {
        std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
        EXPECT_EQ(benchmarkTime, 0);
    }

    // The display gives one back: the waiting record is computed.
    returnFreeBuffer(std::move(held.back()));
    held.pop_back();
    timingLogs = false;
    EXPECT_FALSE(computeFrame(false));
    EXPECT_EQ(outstanding(), 0);
    EXPECT_TRUE(pendingNames().empty());
    const auto frames = takeFinished();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], imageOf(mandelbrot));

    for (auto& b : held)
        returnFreeBuffer(std::move(b));
}

// The shared-texture ring, reached only with a device; the device run
// itself is absent here.
// On a scripted sharing device: each frame writes the texture at the ring
// index, so the display shows the one finished last, with its record's
// plane rectangle.
TEST_F(Dispatcher, SharedTextureFramesAdvanceTheRingAndLeaveThePoolAlone)
{
    const platform::OpenCLApi* savedApi = openCLState.api;
    fakecl::world = {};
    openCLState.api = &fakecl::api;
    openCLState.interop = true;
    openCLState.width = openCLState.height = static_cast<int>(side);
    openCLState.kernels[0] = openCLState.kernels[1] = fakecl::handle<cl_kernel>(7);
    const std::vector<GLuint> savedTextures = textureState.interopTex;
    textureState.interopTex = {5, 6};  // wrapped as memory objects 2 and 3

    cpuMode = false;
    markKernelsBuilt();
    interopInUse = true;
    queue(mandelbrot);
    setFramesOutstanding(2);
    auto ring = [] {
        std::lock_guard<std::recursive_mutex> lock(interopMutex);
        return std::pair<std::uint64_t, std::uint64_t>(interopIndex, interopFramesFinished);
    };
    auto acquired = [] {
        std::vector<std::string> a;
        for (const auto& call : fakecl::world.calls)
            if (call.rfind("acquire", 0) == 0)
                a.push_back(call);
        return a;
    };
    ASSERT_EQ(ring(), (std::pair<std::uint64_t, std::uint64_t>(0, 1)));
    EXPECT_FALSE(computeFrame(true));
    EXPECT_EQ(ring(), (std::pair<std::uint64_t, std::uint64_t>(1, 2)));
    EXPECT_EQ(acquired(), std::vector<std::string>{"acquire 1 2"});
    noteSharedTextureShown(0);
    EXPECT_EQ(shownPlaneRect()->xMin, mandelbrot.xMin);
    EXPECT_FALSE(computeFrame(true));
    EXPECT_EQ(ring(), (std::pair<std::uint64_t, std::uint64_t>(0, 3)));
    EXPECT_EQ(acquired(), (std::vector<std::string>{"acquire 1 2", "acquire 1 3"}));
    noteSharedTextureShown(1);
    EXPECT_EQ(shownPlaneRect()->xMin, live.xMin);
    noteSharedTextureShown(0);
    EXPECT_EQ(shownPlaneRect()->xMax, mandelbrot.xMax);
    EXPECT_EQ(outstanding(), 0);
    EXPECT_TRUE(pendingNames().empty());
    EXPECT_EQ(freeCount(), framePoolSize);
    EXPECT_EQ(finishedCount(), 0u);

    textureState.interopTex = savedTextures;
    fakecl::detach(savedApi);
    std::lock_guard<std::recursive_mutex> lock(interopMutex);
    interopIndex = 0;
    interopFramesFinished = 1;
}

// ---- Timing ---------------------------------------------------------------

TEST(FrameTimeText, SecondsInTheStreamsDefaultFormat)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        {41200000, "Frame time 0.0412 s"},
        {1500000000, "Frame time 1.5 s"},
        {123456789, "Frame time 0.123457 s"},
        {2000000000, "Frame time 2 s"},
        {999999, "Frame time 0.000999999 s"},
        {50000, "Frame time 5e-05 s"},
        {1, "Frame time 1e-09 s"},
        {1234567000000000, "Frame time 1.23457e+06 s"},
    };
    for (const auto& [ns, text] : cases)
        EXPECT_EQ(frameTimeText(ns), text) << ns;
}

TEST_F(Dispatcher, AComputedFrameWritesItsTimeAndAddsItToTheBenchmark)
{
    auto benchmarkSum = [] {
        std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
        return benchmarkTime;
    };
    statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 1.0f);
    timingLogs = true;
    benchmarkMode = true;
    {
        std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
        benchmarkTime = 5;
        benchmarkFramesDue = 2;
    }
    setFramesOutstanding(1);
    testing::internal::CaptureStdout();
    computeFrame(false);
    const std::string out = testing::internal::GetCapturedStdout();
    // The time written is the time summed.
    const std::int64_t frameTime = benchmarkSum() - 5;
    ASSERT_GT(frameTime, 0);
    EXPECT_EQ(out, frameTimeText(frameTime) + "\n");
    EXPECT_TRUE(std::regex_match(out, std::regex("Frame time [0-9.e+-]+ s\n"))) << out;
    EXPECT_EQ(statusOverlay->Messages(), std::vector<std::string>{frameTimeText(frameTime)});

    // Without timing lines the benchmark still sums.
    timingLogs = false;
    const std::int64_t before = benchmarkSum();
    setFramesOutstanding(1);
    testing::internal::CaptureStdout();
    computeFrame(false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(statusOverlay->Messages().size(), 1u);
    EXPECT_GT(benchmarkSum(), before);
    {
        std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
        EXPECT_EQ(benchmarkFramesDue, 0);
    }

    // A frame the benchmark did not ask for is computed but not counted.
    const std::int64_t asked = benchmarkSum();
    setFramesOutstanding(1);
    computeFrame(false);
    ASSERT_EQ(outstanding(), 0) << "the frame was not computed";
    EXPECT_EQ(benchmarkSum(), asked);
    benchmarkMode = false;
}

// ---- The dispatcher thread ----------------------------------------------

// Records arrive while the dispatcher runs, each queued before its request
// (as a step does), so every frame finds its record waiting; after them,
// requests without a record compute the live one.
TEST_F(Dispatcher, ThreadComputesEveryRequestWhileRecordsArriveAndTheDisplayTakesBuffers)
{
    // Queued records differ in their iteration limit, so each frame tells
    // which record it came from.
    constexpr int queued = 12, requests = 40;
    std::vector<FractalRecord> records;
    std::vector<Image> expected;
    for (int i = 0; i < queued; ++i) {
        records.push_back(makeRecord(i % 2, -2.0L, 5 + 3 * i, "queued " + std::to_string(i)));
        expected.push_back(imageOf(records.back()));
    }
    const Image liveImage = imageOf(live);

    std::thread dispatcher(computeThread);
    std::vector<Image> shown;
    int made = 0;
    for (int pass = 0; shown.size() < std::size_t(requests) && pass < 200000; ++pass) {
        if (made < requests) {
            if (made < queued)
                queue(records[made]);
            requestOneMoreFrame();
            ++made;
        }
        wakeDispatcher();
        // Every third pass the display takes nothing, so buffers pile up
        // and the pool runs dry now and then.
        if (pass % 3 == 2) {
            std::this_thread::yield();
            continue;
        }
        if (IterationBuffer b = popFinishedBuffer()) {
            shown.push_back(copyOut(b));
            returnFreeBuffer(std::move(b));
        } else {
            std::this_thread::sleep_for(200us);
        }
    }
    endDispatcher(dispatcher);

    ASSERT_EQ(shown.size(), std::size_t(requests));
    for (int i = 0; i < requests; ++i)
        EXPECT_EQ(shown[i], i < queued ? expected[i] : liveImage) << "frame " << i;
    EXPECT_EQ(outstanding(), 0);
    EXPECT_TRUE(pendingNames().empty());
    EXPECT_EQ(finishedCount(), 0u);
}

// A request made while the dispatcher is inside a frame is served once that
// frame ends, with no further wake-up. The pool's one worker holds the
// first frame until the second request has been made.
TEST_F(Dispatcher, ThreadServesARequestMadeWhileItWasBusy)
{
    cpuThreads = nullptr;
    workers.reset();
    Signal inFrame, letGo;
    std::atomic<bool> armed{true};
    cpuThreadsHooks::wakeHookForTesting = [&](int) {
        if (armed.exchange(false)) {
            inFrame.raise();
            letGo.wait();
        }
    };
    workers = std::make_unique<CPUThreads>(1, side, side, resultBuffer.get(), 1);
    cpuThreads = workers.get();
    setFramesOutstanding(1);

    std::thread dispatcher(computeThread);
    wakeDispatcher();
    EXPECT_TRUE(inFrame.wait());
    requestOneMoreFrame();
    wakeDispatcher();
    letGo.raise();
    EXPECT_TRUE(waitForState([] { return finishedCount() == 2; }))
        << finishedCount() << " frames: the request made during the frame was lost";
    endDispatcher(dispatcher);
    EXPECT_EQ(outstanding(), 0);
}

TEST_F(Dispatcher, ThreadInSynchronousModeOnlySleeps)
{
    syncMode = true;
    queue(mandelbrot);
    setFramesOutstanding(2);
    std::thread dispatcher(computeThread);
    for (int i = 0; i < 4; ++i) {
        wakeDispatcher();
        std::this_thread::sleep_for(20ms);
    }
    endDispatcher(dispatcher);
    EXPECT_EQ(outstanding(), 2);
    EXPECT_EQ(pendingNames().size(), 1u);
    EXPECT_EQ(finishedCount(), 0u);
}

TEST_F(Dispatcher, ThreadStoppedBeforeItWaitsEndsWithoutAWakeUp)
{
    stopCompute = true;
    std::promise<void> ended;
    std::future<void> done = ended.get_future();
    std::thread dispatcher([&] {
        computeThread();
        ended.set_value();
    });
    const bool endedAlone = done.wait_for(30s) == std::future_status::ready;
    if (!endedAlone)
        wakeDispatcher();
    dispatcher.join();
    EXPECT_TRUE(endedAlone);
}

// A worker fails in the frame (the only one, so none of the image is
// written): the frame is not shown, timed or counted, and its record is
// computed by the next step.
TEST_F(Dispatcher, AFrameAWorkerFailedInIsComputedAgainByTheNextStep)
{
    const Image expected = imageOf(mandelbrot);
    cpuThreads = nullptr;
    workers.reset();
    std::atomic<bool> armed{true};
    cpuThreadsHooks::wakeHookForTesting = [&](int) {
        if (armed.exchange(false))
            throw std::runtime_error("injected");
    };
    workers = std::make_unique<CPUThreads>(1, side, side, resultBuffer.get(), 1);
    cpuThreads = workers.get();

    timingLogs = true;
    queue(mandelbrot);
    setFramesOutstanding(1);
    StdoutCapture capture;
    EXPECT_FALSE(computeFrame(false));
    EXPECT_EQ(capture.take(), "Thread 1 threw an exception: std::exception\n");
    EXPECT_EQ(pendingNames(), std::vector<std::string>{mandelbrot.name});
    EXPECT_EQ(outstanding(), 1);
    EXPECT_EQ(finishedCount(), 0u);

    timingLogs = false;
    EXPECT_FALSE(computeFrame(false));
    EXPECT_TRUE(pendingNames().empty());
    EXPECT_EQ(outstanding(), 0);
    const auto frames = takeFinished();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], expected);
}

// A frame of two billion iterations per pixel, abandoned by the pool while
// the dispatcher computes it (the program closing): the step ends at once,
// and the frame is never shown, timed, reported or counted.
TEST_F(Dispatcher, ThreadAbandonedFrameEndsAtOnceAndIsNeverShownOrCounted)
{
    timingLogs = true;
    benchmarkMode = true;
    {
        std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
        benchmarkTime = 0;
    }
    queue(makeRecord(0, -2.0L, 2000000000, "endless"));
    setFramesOutstanding(1);

    StdoutCapture capture;
    std::thread dispatcher(computeThread);
    // The step has taken the record: the frame is in progress.
    const bool taken = waitForState([] {
        wakeDispatcher();
        return pendingNames().empty();
    });
    std::this_thread::sleep_for(100ms);
    const auto asked = std::chrono::steady_clock::now();
    cpuThreads->AbandonFrames();
    endDispatcher(dispatcher);
    const auto took = std::chrono::steady_clock::now() - asked;
    const std::string out = capture.take();

    EXPECT_TRUE(taken);
    // The record waits again at the front of the queue; the frame itself
    // would take days, so ending at all shows it was abandoned.
    EXPECT_EQ(pendingNames(), std::vector<std::string>{"endless"});
    EXPECT_LT(took, stateWaitLimit);
    EXPECT_EQ(out, "");
    EXPECT_EQ(finishedCount(), 0u);
    EXPECT_EQ(freeCount(), framePoolSize);
    std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
    EXPECT_EQ(benchmarkTime, 0);
}

}  // namespace
