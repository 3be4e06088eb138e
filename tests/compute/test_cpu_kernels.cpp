// Whole frames through the CPU pool with every kernel set this processor
// runs, equal pixel for pixel to the plain counting loop: every type in
// float and double, at a size that is neither a multiple of a band nor of a
// vector, zoomed below float and double resolution, with overflow to
// infinity and NaN at bounds up to one no precision but extended holds,
// without iterations, and with counts above 65535; orbits that turn NaN end
// at once, also with the largest iteration limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "compute/fractal_record.h"
#include "compute/cpu_kernels.h"
#include "compute/cpu_threads.h"
#include "compute/fractal_formulas.h"
#include "tests/compute/orbit_definition.h"

namespace {

struct View {
    const char* what;
    long double xMin, xMax, yMin, yMax;
    int maxIters;
    long double maxSizeSquared;
};

// Each type's own constant, where it has one.
void constantOf(int type, FractalRecord& r)
{
    r.cx = type == 1 ? -0.8L : type == 8 ? 1 : type == 10 ? 1.6493L : 0.6L;
    r.cy = type == 1 ? 0.156L : type == 10 ? 0.961L : 1.1L;
}

FractalRecord recordOf(int type, const View& v)
{
    FractalRecord r;
    r.xMin = v.xMin; r.xMax = v.xMax; r.yMin = v.yMin; r.yMax = v.yMax;
    r.maxIters = v.maxIters;
    r.maxSizeSquared = v.maxSizeSquared;
    constantOf(type, r);
    return r;
}

std::vector<std::uint16_t> reference(int type, int precision, const FractalRecord& r,
                                     std::uint64_t w, std::uint64_t h)
{
    return orbit_definition::frame(type, precision, r, w, h).counts;
}

// A pool of 4 workers built with ZENTROP_CPU_KERNELS naming `set`.
struct KernelPool {
    KernelPool(KernelSet set, std::uint64_t w, std::uint64_t h) : width(w), image(w * h, 0xBEEF)
    {
        setenv("ZENTROP_CPU_KERNELS", kernelSetName(set), 1);
        testing::internal::CaptureStdout();
        pool = std::make_unique<CPUThreads>(0, w, h, image.data(), 4);
        testing::internal::GetCapturedStdout();
        unsetenv("ZENTROP_CPU_KERNELS");
    }
    ~KernelPool()
    {
        testing::internal::CaptureStdout();
        pool.reset();
        testing::internal::GetCapturedStdout();
    }
    std::vector<std::uint16_t> run(int type, int code, const FractalRecord& r)
    {
        std::fill(image.begin(), image.end(), 0xBEEF);
        EXPECT_TRUE(pool->RunFrame(code, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                                   r.maxSizeSquared, type));
        return image;
    }
    std::uint64_t width;
    std::vector<std::uint16_t> image;
    std::unique_ptr<CPUThreads> pool;
};

// Index and coordinates of the first difference, for a readable failure.
std::string firstDifference(const std::vector<std::uint16_t>& got,
                            const std::vector<std::uint16_t>& want, std::uint64_t width)
{
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "pixel (" + std::to_string(i % width) + ", " + std::to_string(i / width) +
                   "): " + std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
    return "none";
}

TEST(CPUKernels, EveryKernelSetThisProcessorRunsIsOffered)
{
    const auto sets = supportedKernelSets();
    EXPECT_EQ(sets.front(), KernelSet::scalar);
    EXPECT_NE(std::find(sets.begin(), sets.end(), KernelSet::sse2), sets.end());
    if (__builtin_cpu_supports("avx512f")) {
        EXPECT_EQ(sets.back(), KernelSet::avx512);
    }
    // Without the variable the widest set is used.
    unsetenv("ZENTROP_CPU_KERNELS");
    EXPECT_EQ(chooseKernelSet(), sets.back());
}

TEST(CPUKernels, EnvironmentForcesANarrowerSetAndUnknownNamesAreReported)
{
    const KernelSet widest = supportedKernelSets().back();
    for (KernelSet set : supportedKernelSets()) {
        setenv("ZENTROP_CPU_KERNELS", kernelSetName(set), 1);
        EXPECT_EQ(chooseKernelSet(), set);
    }
    setenv("ZENTROP_CPU_KERNELS", "avx1024", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(chooseKernelSet(), widest);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("ZENTROP_CPU_KERNELS=avx1024 is not one of avx512, avx2, sse2, scalar; using ") +
                  kernelSetName(widest) + "\n");
    unsetenv("ZENTROP_CPU_KERNELS");
}

// 203 x 77: bands of 20 rows (the last one 17), rows of 203 pixels, so
// packs of lanes straddle row ends and the band's last pack is partly empty.
TEST(CPUKernels, WholeFramesEqualThePixelDefinitionForEveryKernelSet)
{
    constexpr std::uint64_t w = 203, h = 77;
    const View views[] = {
        {"overview", -2.2L, 1.8L, -1.6L, 1.4L, 200, 4},
        {"bound 16", -2.5L, 2.5L, -2, 2, 150, 16},
        {"below float resolution", -0.7436438870L, -0.7436438860L, 0.1318259040L,
         0.1318259050L, 300, 4},
        {"below double resolution", -0.74364388703715100L, -0.74364388703715090L,
         0.13182590420533000L, 0.13182590420533010L, 300, 4},
        {"bound 1e30: NaN inside a step in float", -3, 3, -2, 2, 120, 1e30L},
        {"bound near the float limit: overflow, infinity and NaN", -3, 3, -2, 2, 120, 1e38L},
        {"bound near the double limit (infinite in float)", -3, 3, -2, 2, 120, 1e300L},
        {"bound infinite in float and double", -3, 3, -2, 2, 120, 1e4000L},
        // Column 0 and row 0 lie exactly on the branch edges of the Barnsley
        // maps (re = 0, k*z with a zero part, u or v = 1/2).
        {"branch edges at 0", 0, 2, 0, 1.5L, 60, 4},
        {"branch edges at 1/2", 0.5L, 2, 0.5L, 1.5L, 60, 4},
        {"no iterations", -2, 2, -1.5L, 1.5L, 0, 4},
        {"negative iterations", -2, 2, -1.5L, 1.5L, -7, 4},
    };
    std::vector<std::unique_ptr<KernelPool>> pools;
    for (KernelSet set : supportedKernelSets()) {
        pools.push_back(std::make_unique<KernelPool>(set, w, h));
        ASSERT_EQ(pools.back()->pool->Kernels(), set);
    }
    for (const View& v : views)
        for (int type = 0; type < fractalTypeCount; ++type)
            for (int code : {1, 2}) {
                // The trigonometric types have no vector kernel: the
                // overview shows their bands are computed like the others.
                if (!hasVectorKernel(type) && &v != &views[0])
                    continue;
                const FractalRecord r = recordOf(type, v);
                const auto want = reference(type, code, r, w, h);
                for (auto& p : pools) {
                    const auto got = p->run(type, code, r);
                    ASSERT_TRUE(got == want)
                        << v.what << ", type " << type << ", precision " << code << ", "
                        << kernelSetName(p->pool->Kernels()) << ", first difference at "
                        << firstDifference(got, want, w);
                }
            }
    // Extended precision is scalar whatever the set; one type shows the
    // bands still reach every pixel.
    const FractalRecord r = recordOf(0, views[0]);
    const auto want = reference(0, 3, r, w, h);
    for (auto& p : pools)
        EXPECT_EQ(p->run(0, 3, r), want) << kernelSetName(p->pool->Kernels());
}

// A strip just past the parabolic point 1/4: orbits take about
// pi / sqrt(x - 1/4) steps, so counts go beyond 65535 and are stored
// modulo 65536.
TEST(CPUKernels, CountsAbove65535WrapAsInThePixelDefinition)
{
    constexpr std::uint64_t w = 9, h = 3;
    FractalRecord r;
    r.xMin = 0.25L + 1.5e-9L; r.xMax = 0.25L + 2.5e-9L; r.yMin = -1e-10L; r.yMax = 1e-10L;
    r.maxIters = 1 << 20;
    r.maxSizeSquared = 4;
    const auto want = reference(0, 2, r, w, h);
    // The pixel nearest 1/4 escapes only after more than 65536 steps.
    int steps = 0;
    for (double z = 0, c = double(r.xMin); z * z <= 4; ++steps)
        z = z * z + c;
    ASSERT_GT(steps, 65536);
    ASSERT_LT(steps, r.maxIters);
    for (KernelSet set : supportedKernelSets()) {
        KernelPool p(set, w, h);
        EXPECT_EQ(p.run(0, 2, r), want) << kernelSetName(set);
    }
}

// Polynomial orbits from points beyond 1.5 all leave the plane: each
// escapes, or overflows inside a step to NaN, never to escape again. With
// the largest iteration limit a NaN orbit would run 2^31 steps; it ends at
// once with the count the plain loop gives (checked at a limit by which
// every orbit has escaped or turned NaN).
TEST(CPUKernels, NaNOrbitsEndAtOnceWithTheirCountOnEveryKernelSet)
{
    constexpr std::uint64_t w = 37, h = 5;
    const struct {
        int type, precision;
        long double bound;
    } cases[] = {
        {11, 1, 1e30L}, {12, 1, 1e30L}, {11, 2, 1e300L}, {12, 2, 1e300L},
        {11, 3, 1e4000L}, {12, 3, 1e4000L}, {13, 3, 1e4000L},
    };
    for (KernelSet set : supportedKernelSets()) {
        KernelPool p(set, w, h);
        for (const auto& c : cases) {
            FractalRecord r = recordOf(c.type, {"", 1.5L, 3, -1, 1, 200, c.bound});
            const auto settled = orbit_definition::frame(c.type, c.precision, r, w, h);
            ASSERT_GT(settled.nanPixels, 0u) << "type " << c.type << ", precision " << c.precision;
            FractalRecord longer = r;
            longer.maxIters = 400;
            ASSERT_EQ(orbit_definition::frame(c.type, c.precision, longer, w, h).counts,
                      settled.counts)
                << "every orbit has ended by step 200";
            r.maxIters = std::numeric_limits<int>::max();
            EXPECT_EQ(p.run(c.type, c.precision, r), settled.counts)
                << "type " << c.type << ", precision " << c.precision << ", "
                << kernelSetName(set);
        }
    }
}

}  // namespace
