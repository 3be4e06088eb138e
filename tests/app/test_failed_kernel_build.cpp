// A kernel build that the device's compiler rejects, however it was asked
// for: the OpenCL thread reports it, the main thread's next pass moves the
// program to the CPU as the "CPU" item does, and the set, its current record
// and the waiting frames stay. Choosing the device again builds again.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "app/devices_commands.h"
#include "compute/opencl_build.h"
#include "compute/opencl_devices.h"
#include "compute/opencl_fake_api.h"
#include "menu_test_fixture.h"
#include "support/stdout_capture.h"
#include "support/wait_for_state.h"

namespace {

using menutest::available;
using menutest::frames;
using menutest::ticked;

const char* const deviceLabel = "Gfx:1.2";

// What the fall-back must leave as it was.
struct SetSnapshot {
    std::vector<std::string> names;
    int current = -1;
    std::vector<std::string> pending;
    long double liveXMin = 0;
    bool operator==(const SetSnapshot&) const = default;
};

SetSnapshot snapshot()
{
    SetSnapshot s;
    std::lock_guard<std::recursive_mutex> listLock(fractalListMutex);
    for (const FractalRecord& r : fractalList)
        s.names.push_back(r.name);
    s.current = currentFractal;
    std::lock_guard<std::mutex> lock(pendingMutex);
    for (const FractalRecord& r : pendingFractals)
        s.pending.push_back(r.name);
    s.liveXMin = liveFractal.xMin;
    return s;
}

// The scripted device (double and sharing) whose compiler refuses builds,
// the real menus, a zoomed set with a frame waiting, and the OpenCL thread.
class FailedKernelBuild : public menutest::MenuTest {
public:
    void SetUp() override
    {
        savedApi = openCLState.api;
        savedWidth = imageWidth;
        savedHeight = imageHeight;
        arrange();
    }
    void TearDown() override
    {
        cleanUp();
        imageWidth = savedWidth;
        imageHeight = savedHeight;
        openCLState.api = savedApi;
    }

    void arrange()
    {
        MenuTest::SetUp();
        openCLState.api = &fakecl::api;
        fakecl::world = {};
        fakecl::world.platforms = {{"P", {{"Gfx", "1.2", "cl_khr_fp64 cl_khr_gl_sharing"}}}};
        fakecl::world.buildError = -43;
        fakecl::world.buildLog = "Invalid build option: -fbogus-flag\n";
        {
            StdoutCapture quiet;
            enumerateCLDevices(false);
        }
        buildMenus();
        statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 60.0f);
        imageWidth = imageHeight = 64;

        std::lock_guard<std::recursive_mutex> listLock(fractalListMutex);
        for (const char* name : {"Mandelbrot", "zoom 1", "zoom 2"}) {
            FractalRecord r;
            r.name = name;
            fractalList.push_back(r);
        }
        currentFractal = 2;
        std::lock_guard<std::mutex> lock(pendingMutex);
        pendingFractals.push_back(fractalList[2]);
        liveFractal.xMin = -0.75L;
    }
    void cleanUp()
    {
        // A build that succeeds ends what a failed one left: the Devices
        // menu's wish to build again for the device.
        fakecl::world.buildError = CL_SUCCESS;
        if (cpuMode && clDeviceIndex == 0 && devicesMenu()) {
            StdoutCapture quiet;
            runBuilds();
            pick(deviceLabel);
            if (kernelBuildState.rebuildRequested()) {
                EXPECT_TRUE(waitForState([] { return kernelBuildState.kernelsReady(); }));
            }
        }
        if (thread.joinable()) {
            quitRequested = true;
            buildSemaphore.release();
            thread.join();
        }
        releaseOpenCL();
        while (takeFailedKernelBuild()) {
        }
        fakecl::world = {};
        MenuTest::TearDown();
    }

    // On the device, its kernels built, as start-up and the first frame
    // leave it.
    void startOnDevice()
    {
        cpuMode = false;
        clDeviceIndex = 0;
        interopInUse = interopAvailable();
        buildMenus();
        const cl_int refusal = fakecl::world.buildError;
        fakecl::world.buildError = CL_SUCCESS;
        requestKernelBuild();
        runBuilds();
        ASSERT_TRUE(waitForState([] { return kernelBuildState.kernelsReady(); }));
        fakecl::world.buildError = refusal;
    }
    void runBuilds()
    {
        if (!thread.joinable())
            thread = std::thread(openCLThread);
    }
    // The frame loop's passes until the CPU has taken over.
    static bool passUntilOnCpu()
    {
        return waitForState([] {
            useCpuAfterFailedBuild();
            return cpuMode.load();
        });
    }
    static void pick(const std::string& label) { choose({"Devices", label}); }

    std::thread thread;
    const platform::OpenCLApi* savedApi = nullptr;
    std::uint64_t savedWidth = 0, savedHeight = 0;
};

TEST_F(FailedKernelBuild, EveryWayOfAskingEndsOnTheCpuWithTheSetKept)
{
    struct Way {
        const char* name;
        bool useDouble;
        const char* failsOn;  // "" every pass
        void (*request)(FailedKernelBuild&);
    };
    const Way ways[] = {
        {"start-up", false, "",
         [](FailedKernelBuild& t) {
             cpuMode = false;
             clDeviceIndex = 0;
             interopInUse = interopAvailable();
             buildMenus();
             requestKernelBuild();  // as the first frame does
             t.runBuilds();
         }},
        {"device chosen", false, "",
         [](FailedKernelBuild& t) {
             t.runBuilds();
             pick(deviceLabel);
         }},
        // A precision change alone builds nothing (the device keeps both
        // kernels): double chosen on the CPU, then the device, whose
        // compiler refuses only the double program.
        {"double precision", true, "TYPE=double",
         [](FailedKernelBuild& t) {
             t.runBuilds();
             pick(deviceLabel);
         }},
        {"shaders toggled", false, "",
         [](FailedKernelBuild& t) {
             t.startOnDevice();
             pick("Use OpenGL fragment shaders");
         }},
        {"sharing toggled", false, "",
         [](FailedKernelBuild& t) {
             t.startOnDevice();
             pick("Use OpenGL/OpenCL interop");
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        cleanUp();
        arrange();
        useDouble = way.useDouble;
        fakecl::world.buildFailsOn = way.failsOn;
        const SetSnapshot before = snapshot();
        StdoutCapture capture;
        way.request(*this);
        const int framesBefore = frames();
        ASSERT_TRUE(passUntilOnCpu()) << capture.take();
        const std::string out = capture.take();

        EXPECT_NE(out.find("Could not build program\nError code -43\nInvalid build option: "
                           "-fbogus-flag\n\nUsing the CPU instead\n"),
                  std::string::npos)
            << out;
        const std::vector<std::string> posted = statusOverlay->Messages();
        // The status panel draws its three oldest lines: the failed
        // build's own line and both of these.
        const std::vector<std::string> failure{
            "Could not build program (Error code -43): Invalid build option: -fbogus-flag",
            "Using the CPU instead"};
        ASSERT_GE(posted.size(), 3u) << testing::PrintToString(posted);
        EXPECT_EQ(posted.at(posted.size() - 3).rfind("Compiling Kernels ", 0), 0u)
            << testing::PrintToString(posted);
        EXPECT_TRUE(std::equal(failure.begin(), failure.end(), posted.end() - 2))
            << testing::PrintToString(posted);
        EXPECT_TRUE(ticked(devicesMenu(), "CPU"));
        EXPECT_FALSE(devicesMenu()->ticks.at(1)) << "the device is still ticked";
        EXPECT_TRUE(available(devicesMenu(), "CPU Threads"));
        EXPECT_FALSE(interopInUse);
        EXPECT_FALSE(kernelBuildState.kernelsReady());
        EXPECT_EQ(clDeviceIndex.load(), 0);
        EXPECT_EQ(useDouble.load(), way.useDouble) << "the precision changed";
        EXPECT_TRUE(snapshot() == before) << "the set or the waiting records changed";
        EXPECT_EQ(frames(), framesBefore + 1);
    }
}

TEST_F(FailedKernelBuild, ChoosingTheDeviceAgainBuildsAgain)
{
    runBuilds();
    {
        StdoutCapture quiet;
        pick(deviceLabel);
        ASSERT_TRUE(passUntilOnCpu());
        // Refused again: the CPU stays, and so does the way back.
        pick(deviceLabel);
        EXPECT_FALSE(cpuMode);
        ASSERT_TRUE(passUntilOnCpu());
    }

    fakecl::world.buildError = CL_SUCCESS;
    pick(deviceLabel);
    EXPECT_FALSE(cpuMode);
    EXPECT_TRUE(devicesMenu()->ticks.at(1));
    EXPECT_FALSE(ticked(devicesMenu(), "CPU"));
    ASSERT_TRUE(waitForState([] { return kernelBuildState.kernelsReady(); }));
    useCpuAfterFailedBuild();
    EXPECT_FALSE(cpuMode) << "a build that succeeded made the CPU take over";

    // Built now: back and forth costs no build.
    pick("CPU");
    pick(deviceLabel);
    EXPECT_TRUE(kernelBuildState.kernelsReady());
}

}  // namespace
