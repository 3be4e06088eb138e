// The dispatcher's device branch on the real PoCL device: no frame before
// the kernels are built, frames through the frame-buffer pool equal to the
// CPU pool's, and the OpenCL thread and the dispatcher running together.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/state.h"
#include "compute/compute_frame.h"
#include "compute/compute_thread.h"
#include "compute/cpu_threads.h"
#include "compute/frame_buffer_pool.h"
#include "compute/opencl_build.h"
#include "compute/opencl_devices.h"
#include "pocl_probe.h"
#include "support/stdout_capture.h"
#include "support/wait_for_state.h"
#include "toolkit/message_overlay.h"

using namespace std::chrono_literals;

namespace {

using Image = std::vector<std::uint16_t>;

// Skips without PoCL. Otherwise it sets up a 64 x 64 image on device 0, with a two-thread CPU pool
// whose output is the reference for each device frame.
class OpenCLDispatch : public ::testing::Test {
protected:
    static constexpr std::uint64_t side = 64;

    void SetUp() override
    {
        if (!probeRealDevices())
            GTEST_SKIP() << "needs PoCL";
        savedWidth = imageWidth;
        savedHeight = imageHeight;
        imageWidth = imageHeight = side;
        resultBuffer = std::make_unique<std::uint16_t[]>(2 * side * side);
        cpuResult = std::make_unique<std::uint16_t[]>(side * side);
        pool = std::make_unique<CPUThreads>(2, side, side, cpuResult.get());
        statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 60.0f);
        // Device mode without interop, so frames return through the read-back into the
        // frame-buffer pool.
        clDeviceIndex = 0;
        cpuMode = false;
        syncMode = false;
        interopInUse = false;
        useDouble = false;
        useExtended = false;
        // No kernels are built yet; the first test relies on this.
        kernelBuildState.reset();
        quitRequested = false;
        stopCompute = false;
        timingLogs = false;
        textureState.initialised = true;
        // Tests set the outstanding count themselves when they queue records.
        setOutstanding(0);
    }

    void TearDown() override
    {
        // A skipped SetUp changed nothing, so there is nothing to undo.
        if (openCLState.devices.empty())
            return;
        // Returns finished buffers to the free pool so later tests find it full.
        while (IterationBuffer b = popFinishedBuffer())
            returnFreeBuffer(std::move(b));
        // Drains spare permits so a later openCLThread does not build without a request.
        while (buildSemaphore.try_acquire()) {
        }
        {
            std::lock_guard<std::mutex> lock(pendingMutex);
            pendingFractals.clear();
            liveFractal = FractalRecord{};
        }
        setOutstanding(1);
        textureState.initialised = false;
        statusOverlay.reset();
        // Frees the device objects before the list that names the devices is cleared.
        releaseOpenCL();
        openCLState.devices.clear();
        pool.reset();
        cpuResult.reset();
        resultBuffer.reset();
        kernelBuildState.reset();
        quitRequested = false;
        stopCompute = false;
        cpuMode = false;
        useDouble = false;
        useDoubleKernel = 0;
        timingLogs = true;
        clDeviceIndex = -1;
        imageWidth = savedWidth;
        imageHeight = savedHeight;
    }

    // framesOutstanding is shared with the dispatcher, so reads and writes take its mutex.
    static void setOutstanding(int n)
    {
        std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
        framesOutstanding = n;
    }
    static int outstanding()
    {
        std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
        return framesOutstanding;
    }
    // The dispatcher takes records from the same list under pendingMutex.
    static void queue(const FractalRecord& r)
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        pendingFractals.push_back(r);
    }
    // Copies each finished image in finish order and hands the buffer back to the free pool.
    static std::vector<Image> takeFinished()
    {
        std::vector<Image> frames;
        while (IterationBuffer b = popFinishedBuffer()) {
            frames.emplace_back(b.get(), b.get() + side * side);
            returnFreeBuffer(std::move(b));
        }
        return frames;
    }
    // Computes the reference image on the CPU pool at the given precision and returns a copy of
    // it.
    Image cpu(const FractalRecord& r, int precision)
    {
        pool->RunFrame(precision, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                       r.maxSizeSquared, r.type);
        return Image(cpuResult.get(), cpuResult.get() + side * side);
    }
    // A 3 x 3 square: xMin -2 gives x in [-2, 1] and y in [-1.5, 1.5], with 300 iterations and an
    // escape test against a squared size of 4.
    static FractalRecord makeRecord(int type, long double xMin, long double cx, long double cy)
    {
        FractalRecord r;
        r.xMin = xMin;
        r.xMax = xMin + 3.0L;
        r.yMin = -1.5L;
        r.yMax = 1.5L;
        r.cx = cx;
        r.cy = cy;
        r.type = type;
        r.maxIters = 300;
        r.maxSizeSquared = 4.0L;
        return r;
    }

    const FractalRecord mandelbrot = makeRecord(0, -2.0L, 0, 0);
    const FractalRecord julia = makeRecord(1, -1.5L, -0.4L, 0.6L);
    std::uint64_t savedWidth = 0, savedHeight = 0;
    std::unique_ptr<std::uint16_t[]> cpuResult;
    std::unique_ptr<CPUThreads> pool;
};

TEST_F(OpenCLDispatch, DeviceFramesWaitForTheKernelsThenMatchTheCPU)
{
    // Before the kernels exist, computeFrame returns false and leaves the request pending:
    // outstanding stays 1 and no frame comes out.
    queue(mandelbrot);
    setOutstanding(1);
    EXPECT_FALSE(computeFrame(false));
    EXPECT_EQ(outstanding(), 1) << "no kernels yet: the request waits";
    EXPECT_TRUE(takeFinished().empty());

    // Set before the build so the double kernel is built; the queued Mandelbrot frame then matches
    // CPU precision 2.
    useDouble = true;
    kernelBuildState.request();  // as the first frame on a device asks
    testing::internal::CaptureStdout();
    // The build's console text is captured and thrown away.
    buildRequestedKernels();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(kernelBuildState.kernelsReady());

    // The build copied useDouble into useDoubleKernel; each frame uses the
    // kernel it selects.
    EXPECT_FALSE(computeFrame(false));
    // Forces the Julia frame onto the single kernel, matching CPU precision 1.
    useDoubleKernel = 0;
    queue(julia);
    setOutstanding(1);
    EXPECT_FALSE(computeFrame(false));
    const std::vector<Image> frames = takeFinished();
    // The Mandelbrot record waiting from the start comes out first, then the Julia frame.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0] == cpu(mandelbrot, 2));
    EXPECT_TRUE(frames[1] == cpu(julia, 1));
    EXPECT_EQ(outstanding(), 0);
}

// The OpenCL thread builds on request while the dispatcher waits for the
// kernels; then queued records come out in order, computed on the device.
TEST_F(OpenCLDispatch, ThreadsBuildThreadAndDispatcherTogether)
{
    // Collects what both threads print.
    StdoutCapture capture;
    std::thread builder(openCLThread);
    std::thread dispatcher(computeThread);
    queue(mandelbrot);
    queue(julia);
    setOutstanding(2);
    // Wakes the builder thread.
    requestKernelBuild();

    // A real build on PoCL first: slow on a loaded machine.
    std::vector<Image> frames;
    // Each poll wakes the dispatcher in case it is waiting.
    waitForState([&] {
        wakeDispatcher();
        for (Image& f : takeFinished())
            frames.push_back(std::move(f));
        return frames.size() >= 2;
    });
    // Shutdown order: set quit, stop the dispatcher, then release the semaphore so a builder
    // blocked on it wakes and sees quit before both joins.
    quitRequested = true;
    stopDispatcher();
    buildSemaphore.release();
    dispatcher.join();
    builder.join();
    const std::string out = capture.take();
    // The build prints its double precision line for the device.
    EXPECT_NE(out.find("OpenCL double precison on "), std::string::npos) << out;

    ASSERT_EQ(frames.size(), 2u);
    // useDouble is false from SetUp, so both frames match the single-precision CPU images.
    EXPECT_TRUE(frames[0] == cpu(mandelbrot, 1));
    EXPECT_TRUE(frames[1] == cpu(julia, 1));
    EXPECT_EQ(outstanding(), 0);
}

}  // namespace
