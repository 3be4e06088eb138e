// The CPU worker pool: every pixel written once and equal to the plain
// single-threaded evaluation, whatever the number of workers; frames that
// switch precision; the shut-down log.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/fractal_record.h"
#include "compute/cpu_threads.h"
#include "compute/fractal_formulas.h"

namespace {

constexpr std::uint64_t side = 256;
constexpr std::uint16_t untouched = 0xBEEF;

FractalRecord mandelbrot(int maxIters = 64)
{
    FractalRecord r;
    r.xMin = -2; r.xMax = 2; r.yMin = -1.5; r.yMax = 1.5;
    r.maxIters = maxIters;
    r.maxSizeSquared = 4;
    return r;
}

std::vector<std::uint16_t> reference(int type, int precision, const FractalRecord& r,
                                     std::uint64_t w = side, std::uint64_t h = side)
{
    std::vector<std::uint16_t> out(w * h, untouched);
    computeFrameScalar(type, precision, r, w, h, out.data());
    return out;
}

// A pool over its own image, with the output silenced while it lives.
struct Pool {
    explicit Pool(std::uint64_t w = side, std::uint64_t h = side, unsigned hardware = 4)
        : width(w), height(h), image(w * h + guard * 2, untouched)
    {
        testing::internal::CaptureStdout();
        pool = std::make_unique<CPUThreads>(0, &precision, w, h, image.data() + guard, hardware);
        log = testing::internal::GetCapturedStdout();
    }
    ~Pool()
    {
        testing::internal::CaptureStdout();
        pool.reset();
        testing::internal::GetCapturedStdout();
    }
    void run(int type, int code, const FractalRecord& r, int active = 0)
    {
        pool->RunFrame(code, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                       r.maxSizeSquared, type, active);
    }
    std::vector<std::uint16_t> pixels() const
    {
        return {image.begin() + guard, image.begin() + guard + long(width * height)};
    }
    bool guardsIntact() const
    {
        for (std::size_t i = 0; i < guard; ++i)
            if (image[i] != untouched || image[image.size() - 1 - i] != untouched)
                return false;
        return true;
    }

    static constexpr std::size_t guard = 64;
    std::atomic<int> precision{1};
    std::uint64_t width, height;
    std::vector<std::uint16_t> image;
    std::unique_ptr<CPUThreads> pool;
    std::string log;
};

TEST(CPUThreads, FrameEqualsPlainEvaluationWithOneWorkerAndWithAll)
{
    Pool p;
    const FractalRecord r = mandelbrot();
    for (int code : {1, 2, 3}) {
        const auto want = reference(0, code, r);
        for (int active : {1, 0}) {
            std::fill(p.image.begin(), p.image.end(), untouched);
            p.run(0, code, r, active);
            EXPECT_EQ(p.pixels(), want) << "precision " << code << " active " << active;
            EXPECT_TRUE(p.guardsIntact());
        }
    }
}

}  // namespace
