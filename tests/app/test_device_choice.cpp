// Start-up's choice of compute device and precision.
#include <gtest/gtest.h>

#include <sstream>

#include "app/device_choice.h"
#include "app/startup.h"
#include "app/state.h"

namespace {

struct Case {
    const char* what;
    std::vector<bool> devices;  // double support per device
    bool cpu;                   // --cpuN given
    std::int64_t device;        // --deviceN index, -1 for none
    bool forced;                // a precision option was given
    bool wantDouble;            // --double
    int exitCode;
    // The expected clDeviceIndex afterwards, -1 when the CPU is kept; it is checked only when
    // exitCode is 0.
    std::int64_t chosen;
    bool doubleAfter;
    const char* output;
};

// --double with no index takes the first device with double, here index 1. With no option, index 0
// is taken even though index 1 has double. A forced double on a single-only device ends with 1,
// whether that device was named or was the only one.
const Case cases[] = {
    {"no devices falls back to the CPU", {}, true, -1, false, false, 0, -1, false,
     "No OpenCL devices are available. Reverting to CPU rendering\n"},
    {"--cpuN with devices keeps the CPU", {true}, true, -1, false, false, 0, -1, false, ""},
    {"--double picks the first double device", {false, true}, false, -1, true, true, 0, 1, true, ""},
    {"no option takes device 0", {false, true}, false, -1, false, false, 0, 0, false,
     "Double Precision is not Available\n"},
    {"--double forced on a single-only device", {false, true}, false, 0, true, true, 1, 0, true,
     "Double precision has been forced, but the the GPU does not support it\n"},
    {"double available, none forced", {true}, false, -1, false, false, 0, 0, false,
     "Double Precision Available\n"},
    {"--single on a double device", {true}, false, -1, true, false, 0, 0, false,
     "Forcing single precision, double is available\n"},
    {"--double with no double device anywhere", {false}, false, -1, true, true, 1, 0, true,
     "Double precision has been forced, but the the GPU does not support it\n"},
};

}  // namespace

TEST(DeviceChoice, FollowsTheDeviceAndPrecisionTable)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The maximum differs from the --cpuN count of 2, so the fallback loop below can tell
        // which of the two was taken.
        maxCPUThreads = 8;
        cpuThreadCount = 2;
        cpuMode = c.cpu;
        clDeviceIndex = c.device;
        useDouble = c.wantDouble;
        std::ostringstream out;
        EXPECT_EQ(chooseComputeDevice(c.devices, c.forced, out), c.exitCode);
        EXPECT_EQ(out.str(), c.output);
        // After a failing exit code, the chosen device and precision are not checked.
        if (c.exitCode == 0) {
            EXPECT_EQ(clDeviceIndex.load(), c.chosen);
            EXPECT_EQ(useDouble.load(), c.doubleAfter);
        }
    }
    // Falling back to the CPU keeps a --cpuN thread count and takes every
    // hardware thread only when none was chosen.
    for (const bool chosen : {true, false}) {
        cpuMode = chosen;
        cpuThreadCount = 2;
        std::ostringstream out;
        chooseComputeDevice({}, false, out);
        EXPECT_TRUE(cpuMode.load());
        EXPECT_EQ(cpuThreadCount.load(), chosen ? 2 : maxCPUThreads);
    }
    // No fixture restores these globals, so the test puts them back itself.
    cpuMode = false;
    useDouble = false;
    clDeviceIndex = -1;
}

TEST(InitialWindowSize, IsNinetyPercentInSinglePrecision)
{
    // The side is 90 percent, rounded down: 1366 gives 1229.4 and 768 gives 691.2, kept as 1229
    // and 691.
    EXPECT_EQ(initialWindowSide(1920), 1728);
    EXPECT_EQ(initialWindowSide(1080), 972);
    EXPECT_EQ(initialWindowSide(1366), 1229);
    EXPECT_EQ(initialWindowSide(768), 691);
    EXPECT_EQ(initialWindowSide(2560), 2304);
    EXPECT_EQ(initialWindowSide(1440), 1296);
}

TEST(ProgramState, StartsWithTheDocumentedValues)
{
    EXPECT_EQ(imageWidth % 8, 0u);
    EXPECT_EQ(interopTextureCount, 2u);
    EXPECT_EQ(interopFramesFinished, 1u);
    EXPECT_EQ(versionString, "2.0");
    EXPECT_EQ(lastSavePath, "Fractal1");
    EXPECT_EQ(interopBuffers.size(), 2u);
    EXPECT_EQ(fractalInfoLabels.size(), 9u);
    EXPECT_EQ(labelSyncMode, "Synchronous Mode (faster/menus less responsive)");
    EXPECT_EQ(labelVGA, "VGA Assignmnt");
}
