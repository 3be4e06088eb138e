// The kernel build: its options, float-only devices, each failing step with
// its message and exit code, a source that does not compile (reported, the
// process goes on), and the OpenCL thread serving requests and shutting
// down.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <regex>
#include <thread>

#include "app/state.h"
#include "compute/opencl_build.h"
#include "compute/opencl_devices.h"
#include "compute/opencl_work_group.h"
#include "opencl_fake_api.h"
#include "pocl_probe.h"
#include "support/stdout_capture.h"
#include "support/wait_for_state.h"
#include "toolkit/message_overlay.h"

using namespace std::chrono_literals;

namespace {

// Death tests re-run the test binary, so the child starts with no threads
// (PoCL starts its own).
class OpenCLBuildDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The device list of the real library; restored by the test's end.
struct PoclDevices {
    PoclDevices() { probeRealDevices(); }
    ~PoclDevices()
    {
        releaseOpenCL();
        openCLState.devices.clear();
    }
    bool available() const { return !openCLState.devices.empty(); }
};

KernelBuildSettings settingsFor(const OpenCLDeviceRecord& device, std::string source)
{
    KernelBuildSettings s;
    s.device = device;
    s.width = s.height = 64;
    s.source = std::move(source);
    return s;
}

// The kernel's local tile is as wide as the widest group the frames run.
TEST(OpenCLBuildOptions, DoubleAndFloatPasses)
{
    const std::string side = "-D group_side=" + std::to_string(widestGroupSide) + " ";
    EXPECT_EQ(clBuildOptions(true),
              "-D TYPE=double  -D _USE_DOUBLE_WIN32 -D buffer_type=ushort -D max_palette_value=65535 " +
                  side);
    EXPECT_EQ(clBuildOptions(false),
              "-D TYPE=float  -D buffer_type=ushort -D max_palette_value=65535 " + side);
}

TEST(OpenCLBuild, ADeviceWithoutDoubleGetsOnlyTheFloatKernel)
{
    PoclDevices pocl;
    if (!pocl.available())
        GTEST_SKIP() << "needs PoCL";
    openCLState.devices[0].hasDouble = false;
    testing::internal::CaptureStdout();
    buildKernels(settingsFor(openCLState.devices[0], kernelSourceBuffer));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Not using interop\n");
    EXPECT_TRUE(openCLState.initialised);
    EXPECT_FALSE(openCLState.deviceHasDouble);
    EXPECT_EQ(openCLState.programs[0], nullptr);
    EXPECT_EQ(openCLState.kernels[0], nullptr);
    EXPECT_NE(openCLState.kernels[1], nullptr);

    // A rebuild releases the first build's objects before it makes its own;
    // the image variant builds as well.
    openCLState.devices[0].hasDouble = true;
    testing::internal::CaptureStdout();
    buildKernels(settingsFor(openCLState.devices[0], kernelSourceImage));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(openCLState.kernels[0], nullptr);
    EXPECT_NE(openCLState.kernels[1], nullptr);
    releaseOpenCL();
    EXPECT_FALSE(openCLState.initialised);
    EXPECT_EQ(openCLState.context, nullptr);
}

// The compiler's refusal ends nothing: it is reported with the build log,
// and no object of the failed build is left.
TEST(OpenCLBuild, ASourceThatDoesNotCompileIsReportedWithItsLogAndLeavesNothingBuilt)
{
    PoclDevices pocl;
    if (!pocl.available())
        GTEST_SKIP() << "needs PoCL";
    StdoutCapture capture;
    EXPECT_FALSE(buildKernels(
        settingsFor(openCLState.devices[0], kernelSourceBuffer + "\nthis is not OpenCL C;\n")));
    const std::string out = capture.take();
    EXPECT_TRUE(std::regex_search(out, std::regex("^Not using interop\nCould not build program\n"
                                                  "Error code -11\n(.|\n)*error: [^\n]*unknown "
                                                  "type name 'this'")))
        << out;
    EXPECT_FALSE(openCLState.initialised);
    EXPECT_EQ(openCLState.context, nullptr);
    EXPECT_EQ(openCLState.queue, nullptr);
    EXPECT_EQ(openCLState.programs[0], nullptr);
    EXPECT_EQ(openCLState.programs[1], nullptr);
}

struct FailingStep {
    const char* name;
    cl_int fakecl::World::*error;
    int exitCode;
    const char* message;
};

// Runs a build on a scripted double device whose `step` fails.
void buildWithFailingStep(const FailingStep& step)
{
    ::dup2(2, 1);  // the messages go to standard output
    openCLState.api = &fakecl::api;
    fakecl::world.platforms = {{"P", {{"Dev", "1.2", "cl_khr_fp64"}}}};
    enumerateCLDevices(false);
    fakecl::world.*(step.error) = -5;
    buildKernels(settingsFor(openCLState.devices[0], "source"));
    std::_Exit(0);
}

TEST_F(OpenCLBuildDeathTest, EachFailingStepHasItsMessageAndExitCode)
{
    const FailingStep steps[] = {
        {"context", &fakecl::World::contextError, 2, "Not using interop\nCould not create context\n"},
        {"queue", &fakecl::World::queueError, 3, "Could not create command queue\n"},
        {"program", &fakecl::World::programError, 4, "Could not create program from source\n"},
        {"kernel", &fakecl::World::kernelError, 6, "Could not create kernel\n"},
    };
    for (const FailingStep& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EXIT(buildWithFailingStep(step), ::testing::ExitedWithCode(step.exitCode), std::string("\n") + step.message + "$");
    }
}

// A failed build on the OpenCL thread's path: the double pass is refused,
// the console and the panel say so (the panel with the log's first lines),
// the kernels stay not ready, and the main thread learns of it once, unless
// a newer request overtook it.
TEST(OpenCLBuild, AFailedBuildIsReportedOnceToTheMainThreadUnlessOvertaken)
{
    const platform::OpenCLApi* saved = openCLState.api;
    openCLState.api = &fakecl::api;
    fakecl::world = {};
    fakecl::world.platforms = {{"P", {{"Dev", "1.2", "cl_khr_fp64"}}}};
    fakecl::world.buildError = -43;
    fakecl::world.buildFailsOn = "TYPE=double";
    fakecl::world.buildLog = "one\n\ntwo\nthree\nfour";
    statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 60.0f);
    testing::internal::CaptureStdout();
    enumerateCLDevices(false);
    testing::internal::GetCapturedStdout();
    const std::int64_t savedIndex = clDeviceIndex;
    clDeviceIndex = 0;
    while (takeFailedKernelBuild()) {
    }

    requestKernelBuild();
    StdoutCapture capture;
    buildRequestedKernels();
    EXPECT_EQ(capture.take(), "OpenCL double precison on Dev:1.2\nNot using interop\n"
                              "Could not build program\nError code -43\none\n\ntwo\nthree\nfour\n");
    EXPECT_EQ(statusOverlay->Messages(),
              (std::vector<std::string>{"Compiling Kernels ",
                                        "Could not build program (Error code -43): one"}));
    // The float pass is not tried; the failed build's objects are released.
    EXPECT_EQ(fakecl::world.calls,
              (std::vector<std::string>{"build " + clBuildOptions(true), "finish"}));
    EXPECT_FALSE(kernelBuildState.kernelsReady());
    EXPECT_FALSE(openCLState.initialised);
    EXPECT_EQ(openCLState.programs[0], nullptr);
    EXPECT_TRUE(takeFailedKernelBuild());
    EXPECT_FALSE(takeFailedKernelBuild()) << "reported twice";

    // A request made after the failed build's: that one is what counts.
    requestKernelBuild();
    testing::internal::CaptureStdout();
    buildRequestedKernels();
    requestKernelBuild();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(takeFailedKernelBuild());

    while (buildSemaphore.try_acquire()) {
    }
    kernelBuildState.reset();
    clDeviceIndex = savedIndex;
    statusOverlay.reset();
    openCLState.devices.clear();
    openCLState.api = saved;
    fakecl::world = {};
}

TEST(OpenCLBuild, FakeBuildPassesTheOptionsAndMakesTwoKernelsOnADoubleDevice)
{
    const platform::OpenCLApi* saved = openCLState.api;
    openCLState.api = &fakecl::api;
    fakecl::world = {};
    fakecl::world.platforms = {{"P", {{"Dev", "1.2", "cl_khr_fp64"}}}};
    testing::internal::CaptureStdout();
    enumerateCLDevices(false);
    buildKernels(settingsFor(openCLState.devices[0], "source"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fakecl::world.calls,
              (std::vector<std::string>{"build " + clBuildOptions(true), "kernel do_work",
                                        "build " + clBuildOptions(false), "kernel do_work"}));
    EXPECT_TRUE(openCLState.initialised);
    releaseOpenCL();
    openCLState.devices.clear();
    openCLState.api = saved;
    fakecl::world = {};
}

// The sharing context carries the hidden window's GLX context and X display
// (null here: no window), then the platform.
TEST(OpenCLBuild, SharingContextPropertiesOnlyForADeviceThatShares)
{
    const platform::OpenCLApi* saved = openCLState.api;
    openCLState.api = &fakecl::api;
    fakecl::world = {};
    fakecl::world.platforms = {{"P", {{"Gpu", "1.2", "cl_khr_gl_sharing"}, {"Cpu", "1.2", ""}}}};
    testing::internal::CaptureStdout();
    enumerateCLDevices(false);
    testing::internal::GetCapturedStdout();
    const auto platformId = reinterpret_cast<cl_context_properties>(openCLState.devices[0].platform);

    KernelBuildSettings sharing = settingsFor(openCLState.devices[0], "source");
    sharing.interop = true;
    testing::internal::CaptureStdout();
    buildKernels(sharing);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(openCLState.interop);
    EXPECT_EQ(fakecl::world.contextProperties,
              (std::vector<cl_context_properties>{CL_GL_CONTEXT_KHR, 0, CL_GLX_DISPLAY_KHR, 0,
                                                  CL_CONTEXT_PLATFORM, platformId, 0}));

    KernelBuildSettings noSharingDevice = settingsFor(openCLState.devices[1], "source");
    noSharingDevice.interop = true;
    testing::internal::CaptureStdout();
    buildKernels(noSharingDevice);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Not using interop\n");
    EXPECT_FALSE(openCLState.interop);
    EXPECT_EQ(fakecl::world.contextProperties,
              (std::vector<cl_context_properties>{CL_CONTEXT_PLATFORM, platformId, 0}));

    releaseOpenCL();
    openCLState.devices.clear();
    openCLState.api = saved;
    fakecl::world = {};
}

// ---- The OpenCL thread ------------------------------------------------------

// The settings an OpenCL thread test builds for (the first device, a small
// image, no sharing), the thread itself, and the state put back afterwards.
class BuildThreadState : public ::testing::Test {
protected:
    void enter()
    {
        savedWidth = imageWidth;
        savedHeight = imageHeight;
        imageWidth = imageHeight = 64;
        clDeviceIndex = 0;
        cpuMode = false;
        interopInUse = false;
        quitRequested = false;
        kernelBuildState.reset();
    }
    void leave()
    {
        if (thread.joinable())
            stopThread();
        // Tokens left by requests that found nothing to build.
        while (buildSemaphore.try_acquire()) {
        }
        releaseOpenCL();
        openCLState.devices.clear();
        kernelBuildState.reset();
        quitRequested = false;
        clDeviceIndex = -1;
        imageWidth = savedWidth;
        imageHeight = savedHeight;
    }
    void stopThread()
    {
        quitRequested = true;
        buildSemaphore.release();
        thread.join();
    }
    std::thread thread;
    std::uint64_t savedWidth = 0, savedHeight = 0;
};

class OpenCLThreadTest : public BuildThreadState {
protected:
    void SetUp() override
    {
        if (!probeRealDevices())
            GTEST_SKIP() << "needs PoCL";
        enter();
        statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 60.0f);
    }
    void TearDown() override
    {
        if (openCLState.devices.empty())
            return;
        leave();
        statusOverlay.reset();
    }
    // A real build on PoCL, which a loaded machine or a sanitizer build
    // can make slow.
    static bool waitForKernels()
    {
        return waitForState([] { return kernelBuildState.kernelsReady(); });
    }
    static int builds(const std::string& out)
    {
        const std::regex line("OpenCL double precison on [^\n]*\n");
        return static_cast<int>(std::distance(std::sregex_iterator(out.begin(), out.end(), line),
                                              std::sregex_iterator()));
    }
};

TEST_F(OpenCLThreadTest, ThreadsTwoRequestsBeforeItWakesGiveOneBuild)
{
    requestKernelBuild();
    requestKernelBuild();
    EXPECT_FALSE(kernelBuildState.kernelsReady());
    EXPECT_EQ(statusOverlay->Messages(),
              (std::vector<std::string>{"Compiling Kernels ", "Compiling Kernels "}));
    StdoutCapture capture;
    thread = std::thread(openCLThread);
    // On failure the capture ends first, so its log and the failure show.
    ASSERT_TRUE(waitForKernels()) << capture.take();
    // The second token finds nothing to build; the thread waits again.
    while (buildSemaphore.try_acquire()) {
        buildSemaphore.release();
        std::this_thread::sleep_for(10ms);
    }
    stopThread();
    const std::string out = capture.take();
    EXPECT_EQ(builds(out), 1) << out;
    EXPECT_FALSE(kernelBuildState.rebuildRequested());
    EXPECT_TRUE(openCLState.initialised);
}

TEST_F(OpenCLThreadTest, ThreadsShutDownWhileWaitingEndsWithoutABuild)
{
    thread = std::thread(openCLThread);
    std::this_thread::sleep_for(20ms);
    stopThread();
    EXPECT_FALSE(openCLState.initialised);
    EXPECT_FALSE(kernelBuildState.kernelsReady());
}

// The line is on the panel before the OpenCL thread wakes, so a build that
// fails at once reports below it.
TEST_F(OpenCLThreadTest, ThreadsARequestWithSharingIsAnnouncedWithInteropBeforeTheBuildWakes)
{
    interopInUse = true;
    std::vector<std::string> seenOnWake;
    std::thread builder([&] {
        buildSemaphore.acquire();
        seenOnWake = statusOverlay->Messages();
    });
    requestKernelBuild();
    builder.join();
    EXPECT_EQ(seenOnWake, std::vector<std::string>{"Compiling Kernels  (with interop)"});
    interopInUse = false;
    kernelBuildState.reset();
}

// ---- A request made while a build runs -------------------------------------

struct BuildGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool gated = true;  // false: program builds pass at once
    int entered = 0;    // program builds that reached the gate
    int opened = 0;     // program builds let through
    // Whether the compiler refuses program build n (counted from 1).
    std::function<bool(int)> refuses;
};

// Builds on the scripted library whose program build waits at a gate, so a
// test can make a request while a build is in progress.
class OpenCLBuildThread : public BuildThreadState {
protected:
    void SetUp() override
    {
        savedApi = openCLState.api;
        api = fakecl::makeApi();
        api.BuildProgram = gatedBuild;
        openCLState.api = &api;
        fakecl::world = {};
        fakecl::world.platforms = {{"P", {{"Dev", "1.2", ""}}}};
        enumerateCLDevices(false);
        enter();
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.entered = gate.opened = 0;
        gate.gated = true;
        gate.refuses = nullptr;
    }
    void TearDown() override
    {
        open(1000);
        leave();
        openCLState.api = savedApi;
        fakecl::world = {};
    }

    static inline BuildGate gate;

    static cl_int CL_API_CALL gatedBuild(cl_program program, cl_uint devices,
                                         const cl_device_id* list, const char* options,
                                         void(CL_CALLBACK* notify)(cl_program, void*), void* data)
    {
        bool refused = false;
        {
            std::unique_lock<std::mutex> lock(gate.mutex);
            const int mine = ++gate.entered;
            gate.changed.notify_all();
            gate.changed.wait(lock, [mine] { return !gate.gated || gate.opened >= mine; });
            refused = gate.refuses && gate.refuses(mine);
        }
        if (refused)
            return CL_BUILD_PROGRAM_FAILURE;
        return fakecl::BuildProgram(program, devices, list, options, notify, data);
    }
    static bool waitUntilEntered(int n)
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        return gate.changed.wait_for(lock, stateWaitLimit, [n] { return gate.entered >= n; });
    }
    static void open(int n)
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.opened = n;
        gate.changed.notify_all();
    }

    platform::OpenCLApi api{};
    const platform::OpenCLApi* savedApi = nullptr;
};

// The request is neither lost (the token finding no request pending) nor
// hidden (the first build's end marking the kernels ready): a second build
// follows and reads the settings made after the request.
TEST_F(OpenCLBuildThread, ThreadsARequestDuringABuildIsBuiltAfterIt)
{
    StdoutCapture capture;
    requestKernelBuild();
    thread = std::thread(openCLThread);
    ASSERT_TRUE(waitUntilEntered(1)) << capture.take();

    imageWidth = 128;
    requestKernelBuild();
    open(1);
    const bool secondBuild = waitUntilEntered(2);
    EXPECT_TRUE(secondBuild) << "the request made during the first build was lost";
    EXPECT_FALSE(kernelBuildState.kernelsReady()) << "ready with kernels built before the last request";

    open(2);
    EXPECT_TRUE(waitForState([] { return kernelBuildState.kernelsReady(); }));
    stopThread();
    capture.take();
    if (secondBuild) {
        EXPECT_EQ(openCLState.width, 128);
    }
}

// The newer request's build is refused: the kernels are not ready at any
// moment from the second request on (the first build's end included), the
// main thread hears of the refusal, and nothing of either build is left.
TEST_F(OpenCLBuildThread, ThreadsARefusedBuildOfARequestMadeMidBuildIsNeverReady)
{
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.refuses = [](int build) { return build == 2; };
    }
    StdoutCapture capture;
    requestKernelBuild();
    thread = std::thread(openCLThread);
    ASSERT_TRUE(waitUntilEntered(1)) << capture.take();
    requestKernelBuild();

    std::atomic<bool> watching{true}, everReady{false};
    std::thread watcher([&] {
        while (watching) {
            if (kernelBuildState.kernelsReady())
                everReady = true;
            std::this_thread::yield();
        }
    });
    open(1);
    EXPECT_TRUE(waitUntilEntered(2));
    open(2);
    EXPECT_TRUE(waitForState([] { return takeFailedKernelBuild(); }));
    watching = false;
    watcher.join();
    stopThread();
    capture.take();

    EXPECT_FALSE(everReady) << "ready while a newer request was pending or refused";
    EXPECT_FALSE(kernelBuildState.kernelsReady());
    EXPECT_FALSE(kernelBuildState.rebuildRequested());
    EXPECT_FALSE(openCLState.initialised);
    EXPECT_EQ(openCLState.context, nullptr);
}

// Requests pour in while builds run and every other build is refused: a
// frame step, which asks for ready kernels under computeFrameMutex, never
// finds them ready without a context, and the last request decides.
TEST_F(OpenCLBuildThread, ThreadsReadyNeverOutlivesTheBuildObjects)
{
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.gated = false;
        gate.refuses = [](int build) { return build % 2 == 0; };
    }
    StdoutCapture capture;
    thread = std::thread(openCLThread);

    std::atomic<bool> checking{true};
    std::atomic<int> readyWithoutContext{0}, readySeen{0};
    std::thread frameStep([&] {
        while (checking) {
            {
                std::lock_guard<std::mutex> lock(computeFrameMutex);
                if (kernelBuildState.kernelsReady()) {
                    ++readySeen;
                    if (!openCLState.initialised || !openCLState.context)
                        ++readyWithoutContext;
                }
            }
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 400; ++i) {
        requestKernelBuild();
        if (i % 8 == 0)
            std::this_thread::yield();
    }
    const bool settled = waitForState([] {
        return !kernelBuildState.rebuildRequested() &&
               (kernelBuildState.kernelsReady() || takeFailedKernelBuild());
    });
    checking = false;
    frameStep.join();
    stopThread();
    capture.take();

    EXPECT_TRUE(settled);
    EXPECT_EQ(readyWithoutContext, 0) << "of " << readySeen << " ready states seen";
    EXPECT_EQ(kernelBuildState.kernelsReady(), openCLState.initialised);
}

// The state alone: ready means the newest request was built, a refusal is
// never ready and is told once, and only while no newer request overtook it.
TEST(KernelBuildStateTest, ReadyOnlyForTheNewestRequestBuilt)
{
    KernelBuildState state;
    EXPECT_FALSE(state.kernelsReady());
    EXPECT_EQ(state.take(), 0u);

    const std::uint64_t first = state.request();
    EXPECT_TRUE(state.rebuildRequested());
    EXPECT_EQ(state.take(), first);
    EXPECT_FALSE(state.rebuildRequested());
    EXPECT_EQ(state.take(), 0u) << "a request is taken once";
    const std::uint64_t second = state.request();  // arrives mid-build
    state.finish(first, true);
    EXPECT_FALSE(state.kernelsReady()) << "built for a request older than the newest";

    EXPECT_EQ(state.take(), second);
    state.finish(second, false);
    EXPECT_FALSE(state.kernelsReady()) << "refused";
    EXPECT_TRUE(state.takeRefusal());
    EXPECT_FALSE(state.takeRefusal()) << "told twice";

    const std::uint64_t third = state.request();
    EXPECT_EQ(state.take(), third);
    state.finish(third, false);
    state.request();  // overtakes the refusal
    EXPECT_FALSE(state.takeRefusal());
    const std::uint64_t fourth = state.take();
    state.finish(fourth, true);
    EXPECT_TRUE(state.kernelsReady());
    EXPECT_FALSE(state.takeRefusal());

    state.reset();
    EXPECT_FALSE(state.kernelsReady());
    EXPECT_FALSE(state.rebuildRequested());
}

}  // namespace
