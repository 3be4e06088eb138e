// Frames computed by the kernel on the real PoCL device, against the CPU
// worker pool: the types without elementary functions agree bit for bit in
// float and double; the trigonometric types use the device's own
// sin/cos/sinh/cosh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/state.h"
#include "compute/cpu_kernels.h"
#include "compute/cpu_threads.h"
#include "compute/opencl_build.h"
#include "compute/opencl_devices.h"
#include "compute/opencl_frame.h"
#include "compute/opencl_work_group.h"
#include "platform/library_probe.h"
#include "tests/compute/orbit_definition.h"

namespace {

using Image = std::vector<std::uint16_t>;

FractalRecord record(int type, long double xMin, long double xMax, long double yMin,
                     long double yMax, int maxIters, long double cx = 0, long double cy = 0,
                     long double bound = 4)
{
    FractalRecord r;
    r.xMin = xMin;
    r.xMax = xMax;
    r.yMin = yMin;
    r.yMax = yMax;
    r.cx = cx;
    r.cy = cy;
    r.type = type;
    r.maxIters = maxIters;
    r.maxSizeSquared = bound;
    return r;
}

// One build of both kernels on the first PoCL device, shared by the suite.
class PoclFrames : public ::testing::Test {
protected:
    static constexpr std::uint64_t side = 128;

    static void SetUpTestSuite()
    {
        savedWidth = imageWidth;
        savedHeight = imageHeight;
        imageWidth = imageHeight = side;
        testing::internal::CaptureStdout();
        probeOpenCL();
        testing::internal::GetCapturedStdout();
        if (openCLState.devices.empty() || !openCLState.devices[0].hasDouble)
            return;
        clDeviceIndex = 0;
        useDouble = true;
        interopInUse = false;
        kernelBuildState.request();  // as the first frame on a device asks
        testing::internal::CaptureStdout();
        buildRequestedKernels();
        buildLog = testing::internal::GetCapturedStdout();
        result = std::make_unique<std::uint16_t[]>(side * side);
        pool = std::make_unique<CPUThreads>(4, side, side, result.get());
    }

    static void TearDownTestSuite()
    {
        pool.reset();
        result.reset();
        releaseOpenCL();
        openCLState.devices.clear();
        kernelBuildState.reset();
        clDeviceIndex = -1;
        useDouble = false;
        useDoubleKernel = 0;
        imageWidth = savedWidth;
        imageHeight = savedHeight;
    }

    void SetUp() override
    {
        if (!openCLState.initialised)
            GTEST_SKIP() << "needs a PoCL device with double support";
    }

    static Image device(const FractalRecord& r, bool inDouble, int type)
    {
        Image host(side * side, 0xbeef);
        computeFrameCL(type, host.data(), {0, 0}, inDouble ? 1 : 0, r, 0);
        return host;
    }
    static Image device(const FractalRecord& r, bool inDouble) { return device(r, inDouble, r.type); }

    static Image cpu(const FractalRecord& r, bool inDouble)
    {
        pool->RunFrame(inDouble ? 2 : 1, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                       r.maxSizeSquared, r.type);
        return Image(result.get(), result.get() + side * side);
    }

    static size_t differing(const Image& a, const Image& b)
    {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    }

    static size_t nonZero(const Image& a)
    {
        size_t n = 0;
        for (auto v : a)
            n += v != 0;
        return n;
    }

    static inline std::uint64_t savedWidth = 0, savedHeight = 0;
    static inline std::string buildLog;
    static inline std::unique_ptr<std::uint16_t[]> result;
    static inline std::unique_ptr<CPUThreads> pool;
};

TEST_F(PoclFrames, TheBuildMakesBothKernelsAndLogsTheDevice)
{
    EXPECT_EQ(buildLog, "OpenCL double precison on " + openCLState.devices[0].name +
                            "\nNot using interop\n");
    EXPECT_TRUE(kernelBuildState.kernelsReady());
    EXPECT_FALSE(kernelBuildState.rebuildRequested());
    EXPECT_TRUE(openCLState.deviceHasDouble);
    EXPECT_FALSE(openCLState.interop);
    EXPECT_NE(openCLState.kernels[0], nullptr);
    EXPECT_NE(openCLState.kernels[1], nullptr);
    EXPECT_EQ(openCLState.width, int(side));
    EXPECT_EQ(useDoubleKernel, 1);
    // The widest square group the device and both kernels take: this one
    // fits and, unless it is the widest the tile allows, twice its side
    // does not.
    const platform::OpenCLApi& cl = *openCLState.api;
    const cl_device_id id = openCLState.device;
    size_t items = 0, sizes[3] = {0, 0, 0};
    ASSERT_EQ(cl.GetDeviceInfo(id, CL_DEVICE_MAX_WORK_GROUP_SIZE, sizeof items, &items, nullptr), 0);
    ASSERT_EQ(cl.GetDeviceInfo(id, CL_DEVICE_MAX_WORK_ITEM_SIZES, sizeof sizes, sizes, nullptr), 0);
    for (cl_kernel kernel : openCLState.kernels) {
        size_t limit = 0;
        ASSERT_EQ(cl.GetKernelWorkGroupInfo(kernel, id, CL_KERNEL_WORK_GROUP_SIZE, sizeof limit,
                                            &limit, nullptr),
                  0);
        items = std::min(items, limit);
    }
    const auto fits = [&](size_t s) { return s * s <= items && s <= sizes[0] && s <= sizes[1]; };
    const size_t chosen = static_cast<size_t>(localWorkSize.load());
    EXPECT_TRUE(fits(chosen)) << chosen << " of " << items;
    if (chosen < size_t(widestGroupSide)) {
        EXPECT_FALSE(fits(2 * chosen)) << chosen << " of " << items;
    }
}

TEST_F(PoclFrames, FormulasWithoutElementaryFunctionsMatchTheCPUBitForBit)
{
    const FractalRecord cases[] = {
        record(0, -2.0L, 1.0L, -1.5L, 1.5L, 256),
        record(0, -0.7453L, -0.7433L, 0.1127L, 0.1147L, 1500),
        record(1, -1.5L, 1.5L, -1.5L, 1.5L, 200, -0.4L, 0.6L),
        record(6, -2.0L, 2.0L, -2.0L, 2.0L, 100, 0.6L, 1.1L),
        record(7, -2.0L, 2.0L, -2.0L, 2.0L, 100, 0.6L, 1.1L),
        record(8, -2.0L, 2.0L, -2.0L, 2.0L, 100, 0.4L, 0.0L),
        record(9, -0.5L, 1.5L, -0.5L, 1.5L, 100),
        record(10, -1.0L, 2.0L, -1.5L, 1.5L, 200, 1.5L, 0.4L),
        record(11, -1.2L, 1.2L, -1.2L, 1.2L, 100),
        record(12, -1.2L, 1.2L, -1.2L, 1.2L, 60, 0, 0, 1e6L),
        record(13, -1.2L, 1.2L, -1.2L, 1.2L, 100),
    };
    for (const FractalRecord& r : cases) {
        for (bool inDouble : {false, true}) {
            SCOPED_TRACE("type " + std::to_string(r.type) + (inDouble ? " double" : " float"));
            const Image expected = cpu(r, inDouble);
            const Image got = device(r, inDouble);
            EXPECT_EQ(differing(got, expected), 0u);
            EXPECT_GT(nonZero(expected), side * side / 100) << "a record that shows something";
        }
    }
}

std::string boundText(long double bound)
{
    std::ostringstream text;
    text << double(bound);
    return text.str();
}

// With a bound near the type's largest value the polynomial orbits overflow
// before they escape. A real constant scales each part, on every kernel set
// as on the device, so an infinite part stays infinite and the pixel
// escapes rather than turning into NaN (inf x 0) and never escaping.
TEST_F(PoclFrames, PolynomialsMatchTheCPUWhereOrbitsOverflow)
{
    const struct {
        bool inDouble;
        long double bound;
    } bounds[] = {
        {false, 1e30L},
        {false, std::numeric_limits<float>::max()},
        {true, 1e300L},
        {true, std::numeric_limits<double>::max()},
    };
    std::vector<std::pair<KernelSet, std::unique_ptr<CPUThreads>>> pools;
    for (KernelSet set : supportedKernelSets()) {
        setenv("ZENTROP_CPU_KERNELS", kernelSetName(set), 1);
        testing::internal::CaptureStdout();
        pools.emplace_back(set, std::make_unique<CPUThreads>(4, side, side, result.get()));
        testing::internal::GetCapturedStdout();
        unsetenv("ZENTROP_CPU_KERNELS");
    }
    for (int type : {11, 12, 13}) {
        for (const auto& b : bounds) {
            const FractalRecord r = record(type, -2.0L, 2.0L, -1.5L, 1.5L, 100, 0, 0, b.bound);
            const Image expected = device(r, b.inDouble);
            EXPECT_GT(nonZero(expected), side * side / 100);
            for (auto& [set, workers] : pools) {
                SCOPED_TRACE("type " + std::to_string(type) + (b.inDouble ? " double " : " float ") +
                             "bound " + boundText(b.bound) + " " + kernelSetName(set));
                workers->RunFrame(b.inDouble ? 2 : 1, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy,
                                  r.maxIters, r.maxSizeSquared, r.type);
                EXPECT_EQ(differing(Image(result.get(), result.get() + side * side), expected), 0u);
            }
        }
    }
    testing::internal::CaptureStdout();
    pools.clear();
    testing::internal::GetCapturedStdout();
}

// From an ordinary bound to one neither float nor double holds (1e4000 is
// infinite in both, 1e300 in float), and a NaN bound that nothing exceeds
// (a set file can hold one): orbits escape, overflow to infinity or
// turn NaN inside a step; the kernel ends NaN orbits and frames whose bound
// nothing exceeds at once, and its pictures stay those of the plain loop.
TEST_F(PoclFrames, EveryBoundGivesThePlainLoopsPicture)
{
    const long double bounds[] = {16, 1e30L, 1e300L, 1e4000L,
                                  std::numeric_limits<long double>::quiet_NaN()};
    size_t nanPixels = 0;
    for (int type : {0, 1, 6, 7, 8, 9, 10, 11, 12, 13})
        for (long double bound : bounds)
            for (bool inDouble : {false, true}) {
                SCOPED_TRACE("type " + std::to_string(type) + (inDouble ? " double" : " float") +
                             " bound " + boundText(bound));
                const FractalRecord r = record(type, -2.5L, 2.5L, -2.0L, 2.0L, 100,
                                               type == 1 ? -0.8L : type == 10 ? 1.6493L : 0.6L,
                                               type == 1 ? 0.156L : type == 10 ? 0.961L : 1.1L,
                                               bound);
                const auto want = orbit_definition::frame(type, inDouble ? 2 : 1, r, side, side);
                EXPECT_EQ(differing(device(r, inDouble), want.counts), 0u);
                if (bound < 1e30L || (inDouble && bound < 1e301L))
                    nanPixels += want.nanPixels;
            }
    EXPECT_GT(nanPixels, 0u) << "orbits that turn NaN at a bound the precision holds";
}

// Polynomial orbits from beyond 1.5 escape or turn NaN within 200 steps; at
// the largest limit the NaN ones would run 2^31 steps each, but end at once
// with the plain loop's count.
TEST_F(PoclFrames, NaNOrbitsEndAtOnce)
{
    for (bool inDouble : {false, true}) {
        SCOPED_TRACE(inDouble ? "double" : "float");
        FractalRecord r = record(11, 1.5L, 3.0L, -1.0L, 1.0L, 200, 0, 0, inDouble ? 1e300L : 1e30L);
        const auto settled = orbit_definition::frame(11, inDouble ? 2 : 1, r, side, side);
        ASSERT_GT(settled.nanPixels, 0u);
        r.maxIters = std::numeric_limits<int>::max();
        EXPECT_EQ(differing(device(r, inDouble), settled.counts), 0u);
    }
}

// sin, cos, sinh and cosh come from the device's library: the images agree
// with the plain loop's on the CPU except where a last-place difference
// tips a pixel, also at bounds where orbits overflow and turn NaN.
TEST_F(PoclFrames, TrigonometricTypesAgreeAlmostEverywhere)
{
    for (int type : {2, 3, 4, 5})
        for (long double bound : {50.0L, 1e30L, 1e300L, 1e4000L})
            for (bool inDouble : {false, true}) {
                SCOPED_TRACE("type " + std::to_string(type) + (inDouble ? " double" : " float") +
                             " bound " + boundText(bound));
                const FractalRecord r = record(type, -3.0L, 3.0L, -3.0L, 3.0L, 64, 0, 0, bound);
                const Image expected =
                    orbit_definition::frame(type, inDouble ? 2 : 1, r, side, side).counts;
                const size_t diff = differing(device(r, inDouble), expected);
                EXPECT_LE(diff, side * side / 50) << diff;
                if (bound == 50) {
                    EXPECT_GT(nonZero(expected), side * side / 100);
                }
            }
}

TEST_F(PoclFrames, UnknownTypesAndNoIterationsGiveZeroImages)
{
    const FractalRecord r = record(0, -2.0L, 1.0L, -1.5L, 1.5L, 100);
    const Image zero(side * side, 0);
    EXPECT_EQ(device(r, false, 14), zero);
    EXPECT_EQ(device(r, true, -1), zero);
    FractalRecord none = r;
    none.maxIters = 0;
    EXPECT_EQ(device(none, false), zero);
    none.maxIters = -3;
    EXPECT_EQ(device(none, true), zero);
}

// Counts of 65536 and more are stored modulo 65536. Only row 64 (y = 0)
// lies next to the cardioid's cusp at 0.25, where escapes take long.
TEST_F(PoclFrames, LongCountsWrapAtSixteenBits)
{
    const FractalRecord r = record(0, 0.2500000020L, 0.2500000022L, -2.0L, 2.0L, 100000);
    const Image expected = cpu(r, true);
    EXPECT_EQ(differing(device(r, true), expected), 0u);

    // The raw count of pixel (0, 64).
    const double px = 0.2500000020;
    double re = 0, im = 0;
    int n = 0;
    for (; n < r.maxIters; ++n) {
        const double t = re * re - im * im + px;
        im = re * im + re * im;
        re = t;
        if (re * re + im * im > 4.0)
            break;
    }
    ASSERT_GT(n, 65536);
    ASSERT_LT(n, r.maxIters);
    EXPECT_EQ(expected[64 * side], static_cast<std::uint16_t>(n % 65536));
}

}  // namespace

namespace {

// The image variant as the shared-texture path runs it, on PoCL: PoCL has no
// OpenGL sharing, so a plain OpenCL image stands in for the shared texture;
// acquire and release are refused and reported, and the kernel's counts
// still land in the red channel.
TEST(PoclImageKernel, TheSharedPathWritesCountsIntoTheRedChannel)
{
    testing::internal::CaptureStdout();
    probeOpenCL();
    testing::internal::GetCapturedStdout();
    if (openCLState.devices.empty() || !openCLState.devices[0].hasDouble)
        GTEST_SKIP() << "needs a PoCL device with double support";
    constexpr std::uint64_t side = 64;
    KernelBuildSettings settings;
    settings.device = openCLState.devices[0];
    settings.width = settings.height = side;
    settings.useDouble = true;
    settings.source = kernelSourceImage;
    testing::internal::CaptureStdout();
    buildKernels(settings);
    testing::internal::GetCapturedStdout();

    void* library = platform::openLibrary(platform::openCLLibraryName);
    using CreateImage2D = cl_mem (*)(cl_context, cl_mem_flags, const cl_image_format*, size_t,
                                     size_t, size_t, void*, cl_int*);
    using ReadImage = cl_int (*)(cl_command_queue, cl_mem, cl_bool, const size_t*, const size_t*,
                                 size_t, size_t, void*, cl_uint, const cl_event*, cl_event*);
    auto createImage = reinterpret_cast<CreateImage2D>(platform::librarySymbol(library, "clCreateImage2D"));
    auto readImage = reinterpret_cast<ReadImage>(platform::librarySymbol(library, "clEnqueueReadImage"));
    ASSERT_TRUE(createImage && readImage);
    const cl_image_format format{CL_RGBA, CL_UNSIGNED_INT16};
    for (int i = 0; i < 2; ++i) {
        cl_int code = 0;
        openCLState.memObjects.push_back(
            createImage(openCLState.context, CL_MEM_WRITE_ONLY, &format, side, side, 0, nullptr, &code));
        ASSERT_EQ(code, CL_SUCCESS);
    }
    openCLState.buffersMade = true;
    openCLState.interop = true;

    FractalRecord r;
    r.xMin = -2; r.xMax = 1; r.yMin = -1.5L; r.yMax = 1.5L;
    r.maxIters = 200;
    r.maxSizeSquared = 4;
    testing::internal::CaptureStdout();
    computeFrameCL(0, nullptr, {11, 12}, 1, r, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("clEnqueueAcquireGLObjects failed at line188 failed. Error code "),
              std::string::npos) << out;
    EXPECT_NE(out.find("Could not acquire GL objects\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Could not enqueue task"), std::string::npos) << out;

    std::vector<std::uint16_t> texels(side * side * 4, 0xffff);
    const size_t origin[3] = {0, 0, 0}, region[3] = {side, side, 1};
    ASSERT_EQ(readImage(openCLState.queue, openCLState.memObjects[1], CL_TRUE, origin, region, 0, 0,
                        texels.data(), 0, nullptr, nullptr),
              CL_SUCCESS);

    auto cpuImage = std::make_unique<std::uint16_t[]>(side * side);
    {
        CPUThreads workers(2, side, side, cpuImage.get());
        workers.RunFrame(2, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters, r.maxSizeSquared,
                         r.type);
    }
    size_t wrongCounts = 0, otherChannels = 0;
    for (size_t i = 0; i < side * side; ++i) {
        wrongCounts += texels[4 * i] != cpuImage[i];
        otherChannels += texels[4 * i + 1] != 0 || texels[4 * i + 2] != 0 || texels[4 * i + 3] != 0;
    }
    EXPECT_EQ(wrongCounts, 0u);
    EXPECT_EQ(otherChannels, 0u);

    releaseOpenCL();
    EXPECT_TRUE(openCLState.memObjects.empty());
    openCLState.interop = false;
    openCLState.devices.clear();
    platform::closeLibrary(library);
}

}  // namespace
