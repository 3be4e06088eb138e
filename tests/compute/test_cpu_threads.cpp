// The CPU worker pool: every pixel written once and equal to the plain
// single-threaded evaluation, whatever the number of workers; frames that
// switch precision; the shut-down log.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "compute/fractal_record.h"
#include "compute/cpu_kernels.h"
#include "compute/cpu_threads.h"
#include "compute/cpu_threads_test_hooks.h"
#include "compute/fractal_formulas.h"
#include "support/stdout_capture.h"
#include "support/wait_for_state.h"

namespace {

constexpr std::uint64_t side = 128;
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
        StdoutCapture capture;
        pool = std::make_unique<CPUThreads>(0, w, h, image.data() + guard, hardware);
        log = capture.take();
    }
    ~Pool()
    {
        StdoutCapture capture;
        pool.reset();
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
    std::uint64_t width, height;
    std::vector<std::uint16_t> image;
    std::unique_ptr<CPUThreads> pool;
    std::string log;
};

// Calls `hook` with the precision code of every frame a pool starts, for
// the life of this object; declared before the pool.
struct FrameStartHook {
    explicit FrameStartHook(std::function<void(int)> hook)
    {
        cpuThreadsHooks::frameStartHookForTesting = std::move(hook);
    }
    ~FrameStartHook() { cpuThreadsHooks::frameStartHookForTesting = nullptr; }
};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Each pixel written once: the image starts as a marker no formula yields
// here, and the frame must equal the plain evaluation everywhere, with the
// guard cells around it untouched.
TEST(CPUThreads, FrameEqualsPlainEvaluationWithOneWorkerAndWithAll)
{
    Pool p;
    FractalRecord julia = mandelbrot(48);
    julia.cx = -0.8;
    julia.cy = 0.156;
    // Just past the parabolic point 1/4 pixels take thousands of steps, so
    // the workers' periodic look at the abandonment flag falls inside them.
    FractalRecord slow = mandelbrot(6000);
    slow.xMin = 0.2500004L; slow.xMax = 0.2500014L; slow.yMin = -5e-7L; slow.yMax = 5e-7L;
    const struct { int type; FractalRecord r; } frames[] = {
        {0, mandelbrot()}, {1, julia}, {3, julia}, {0, slow}};
    for (const auto& f : frames) {
        for (int code : {1, 2, 3}) {
            const auto want = reference(f.type, code, f.r);
            if (f.r.maxIters == 6000) {
                ASSERT_GT(*std::max_element(want.begin(), want.end()), 4096);
            }
            for (int active : {1, 0}) {
                std::fill(p.image.begin(), p.image.end(), untouched);
                p.run(f.type, code, f.r, active);
                EXPECT_EQ(p.pixels(), want)
                    << "type " << f.type << " precision " << code << " active " << active;
                EXPECT_TRUE(p.guardsIntact());
            }
        }
    }
}

// With a smaller active count the other workers never take a band, and
// the frame still completes; raising the count again brings them back.
TEST(CPUThreads, OnlyTheActiveWorkersTakeBands)
{
    Pool p(2048, 64, 4);  // 2 rows a band: 32 bands
    const FractalRecord r = mandelbrot(16);
    const auto want = reference(0, 2, r, 2048, 64);
    for (int active : {2, 1, 3, 4, 2}) {
        const auto before = p.pool->BandsPerWorker();
        for (int frame = 0; frame < 5; ++frame) {
            p.run(0, 2, r, active);
            ASSERT_EQ(p.pixels(), want) << "active " << active;
        }
        const auto after = p.pool->BandsPerWorker();
        std::int64_t total = 0;
        for (int w = 0; w < 4; ++w) {
            const auto taken = after[w] - before[w];
            total += taken;
            if (w >= active) {
                EXPECT_EQ(taken, 0) << "worker " << w + 1 << " with " << active << " active";
            }
        }
        EXPECT_EQ(total, 5 * 32);
    }
}

// One worker of eight takes part, frame after frame: the seven left out
// pass every start token on, and the one that should take it may be just
// falling asleep. A token stranded beside it would stall the frame for good.
TEST(CPUThreads, OneWorkerOfEightTakesPartFrameAfterFrame)
{
    Pool p(2048, 8, 8);  // 2 rows a band: 4 bands
    const FractalRecord r = mandelbrot(8);
    const auto want = reference(0, 1, r, 2048, 8);
    const int frames = 20000;
    std::atomic<int> framesDone{0};
    std::atomic<bool> allWhole{true};
    std::thread caller([&] {
        for (int f = 0; f < frames; ++f) {
            if (!p.pool->RunFrame(1, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                                  r.maxSizeSquared, 0, 1))
                allWhole = false;
            ++framesDone;
        }
    });
    if (!waitForState([&] { return framesDone.load() == frames; })) {
        // The caller and the pool sleep for good: nothing can be joined.
        ADD_FAILURE() << "stalled after " << framesDone.load() << " of " << frames << " frames";
        std::fflush(stdout);
        std::_Exit(1);
    }
    caller.join();
    EXPECT_TRUE(allWhole.load());
    EXPECT_EQ(p.pixels(), want);
    const auto bands = p.pool->BandsPerWorker();
    EXPECT_EQ(bands[0], 4 * frames);
    EXPECT_EQ(std::count(bands.begin() + 1, bands.end(), 0), 7);
}

// Frames of random precision and worker count in quick succession: workers
// woken by a token of an earlier frame must compute the bands they take in
// the precision of the frame those bands belong to.
TEST(CPUThreads, StressFramesSwitchingPrecisionMatchTheirReference)
{
    Pool p(48, 48, 32);  // more workers than cores, so wake-ups get preempted
    // Deep enough that float collapses neighbouring pixels.
    FractalRecord r = mandelbrot(300);
    r.xMin = -0.74365L; r.xMax = -0.74363L; r.yMin = 0.13181L; r.yMax = 0.13183L;
    const std::vector<std::uint16_t> want[] = {reference(0, 1, r, 48, 48),
                                               reference(0, 2, r, 48, 48),
                                               reference(0, 3, r, 48, 48)};
    // A band computed with the x87 unit left at 24 bits would differ.
    ASSERT_NE(want[0], want[2]);
    std::mt19937 random(12345);
    for (int frame = 0; frame < 300; ++frame) {
        const int code = 1 + int(random() % 3);
        const int active = int(random() % 33);
        p.run(0, code, r, active);
        ASSERT_EQ(p.pixels(), want[code - 1]) << "frame " << frame << " precision " << code;
    }
}

// The stale wake-up made certain: worker 1 wakes for a float frame and sets
// its control word for float, then stalls while worker 2 finishes that frame
// and an extended frame is started for worker 1 alone. The bands it then
// takes are extended ones and must be computed as such.
TEST(CPUThreads, StaleWakeUpComputesBandsInThePrecisionOfTheirFrame)
{
    FractalRecord r = mandelbrot(300);
    r.xMin = -0.74365L; r.xMax = -0.74363L; r.yMin = 0.13181L; r.yMax = 0.13183L;
    const auto wantExtended = reference(0, 3, r, 32, 32);
    ASSERT_NE(reference(0, 1, r, 32, 32), wantExtended);

    std::atomic<int> precision{1};  // of the frame started last
    const FrameStartHook started([&](int code) { precision = code; });
    std::atomic<bool> armed1{true}, armed2{true}, worker1Stalled{false};
    cpuThreadsHooks::wakeHookForTesting = [&](int index) {
        if (index == 1 && armed1.exchange(false)) {
            const int seen = precision.load();
            worker1Stalled = true;
            waitForState([&] { return precision.load() != seen; });
            std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the next frame starts
        } else if (index == 2 && armed2.exchange(false)) {
            waitForState([&] { return worker1Stalled.load(); });
        }
    };
    std::vector<std::uint16_t> image(32 * 32, untouched);
    StdoutCapture capture;
    {
        CPUThreads pool(0, 32, 32, image.data(), 2);
        pool.RunFrame(1, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                      r.maxSizeSquared, 0, 2);
        ASSERT_TRUE(worker1Stalled.load());
        pool.RunFrame(3, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                      r.maxSizeSquared, 0, 1);
        EXPECT_EQ(image, wantExtended);
    }
    cpuThreadsHooks::wakeHookForTesting = nullptr;
}

// Sets the workers' wake-up hook for one pool's life; declared before the
// pool, so it is cleared only after every worker has ended.
struct WakeHook {
    explicit WakeHook(std::function<void(int)> hook)
    {
        cpuThreadsHooks::wakeHookForTesting = std::move(hook);
    }
    ~WakeHook() { cpuThreadsHooks::wakeHookForTesting = nullptr; }
};

// The late wake-up made certain: worker 7 wakes for a double frame of all
// eight workers and stalls while the rest finish that frame (each waits in
// that wake-up until all eight have woken, so every one spends one of the
// frame's tokens). Worker 1 stays in its wake-up too, until a float frame
// for worker 1 alone begins (the precision code changes first); it then
// lets worker 7 go on and waits for it. Worker 7 must see that this frame
// leaves it out and take no band of it. Worker 1 computes the float frame,
// in this wake-up or the next.
TEST(CPUThreads, WorkerWokenLateTakesNoBandOfAFrameThatLeavesItOut)
{
    const FractalRecord r = mandelbrot(16);
    const auto want = reference(0, 1, r, 2048, 128);  // 2 rows a band: 64 bands
    std::atomic<bool> worker7Released{false};
    std::atomic<int> firstFrameWakes{0};
    std::atomic<CPUThreads*> pool{nullptr};
    std::atomic<int> code{0};  // precision of the frame started last
    const FrameStartHook started([&](int c) { code = c; });
    const WakeHook hook([&](int index) {
        if (firstFrameWakes.load() >= 8)
            return;
        ++firstFrameWakes;
        if (index == 7) {
            waitForState([&] { return worker7Released.load(); });
        } else if (index == 1) {
            waitForState([&] { return code.load() == 1; });
            const std::int64_t before = pool.load()->BandsPerWorker()[6];
            worker7Released = true;
            // Long enough for worker 7 to take every band if it wrongly may.
            for (int i = 0; i < 300 && pool.load()->BandsPerWorker()[6] == before; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            waitForState([&] { return firstFrameWakes.load() == 8; });
        }
    });
    Pool p(2048, 128, 8);
    pool = p.pool.get();
    p.run(0, 2, r, 8);
    ASSERT_EQ(firstFrameWakes.load(), 8);
    const auto before = p.pool->BandsPerWorker();
    p.run(0, 1, r, 1);
    ASSERT_TRUE(worker7Released.load());
    const auto after = p.pool->BandsPerWorker();
    EXPECT_EQ(after[6], before[6]);
    EXPECT_EQ(after[0] - before[0], 64);
    EXPECT_EQ(p.pixels(), want);
}

// A worker that fails at its wake-up: the frame still ends, reported as
// failed with the worker's log line, also when that worker is the only
// one; the next frame is whole.
TEST(CPUThreads, WorkerThatThrowsEndsItsFrameAndLaterFramesAreWhole)
{
    for (unsigned workers : {1u, 3u}) {
        // The first worker to wake throws; the others wait in their wake-up
        // until the frame has ended, so the failing worker is the one that
        // must end it (were they let go, they could finish every band first
        // and the frame would be whole).
        std::atomic<bool> armed{true}, frameEnded{false};
        const WakeHook hook([&](int) {
            if (armed.exchange(false))
                throw std::runtime_error("injected");
            waitForState([&] { return frameEnded.load(); });
        });
        Pool p(64, 64, workers);
        const FractalRecord r = mandelbrot();
        StdoutCapture capture;
        const bool whole = p.pool->RunFrame(1, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy,
                                            r.maxIters, r.maxSizeSquared, 0);
        frameEnded = true;
        const std::string log = capture.take();
        EXPECT_FALSE(whole) << workers << " workers";
        EXPECT_NE(log.find(" threw an exception: std::exception\n"), std::string::npos) << log;

        EXPECT_TRUE(p.pool->RunFrame(1, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                                     r.maxSizeSquared, 0))
            << workers << " workers";
        EXPECT_EQ(p.pixels(), reference(0, 1, r, 64, 64)) << workers << " workers";
    }
}

// A worker that fails only after the others have finished the frame it woke
// for gives up that frame, not the next one: it stalls in its wake-up while
// workers 1 and 2 finish a frame, then throws once they have taken bands of
// the next frame, which must still come out whole.
TEST(CPUThreads, WorkerThatFailsLateLeavesTheNextFrameWhole)
{
    // Slow enough bands that many are left when worker 3 throws.
    const FractalRecord r = mandelbrot(2000);
    const auto want = reference(0, 1, r, 2048, 128);  // 2 rows a band: 64 bands
    std::atomic<bool> armed{false}, firstFrameDone{false}, nextFrameBegun{false}, worker3Woke{false};
    const WakeHook hook([&](int index) {
        if (!armed)
            return;
        if (index != 3) {
            if (firstFrameDone)
                nextFrameBegun = true;
            return;
        }
        // Only its first wake-up, and only if that was for the first frame.
        if (worker3Woke.exchange(true) || firstFrameDone)
            return;
        waitForState([&] { return nextFrameBegun.load(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // bands being taken
        throw std::runtime_error("injected");
    });
    Pool p(2048, 128, 3);
    StdoutCapture capture;
    armed = true;
    p.run(0, 1, r);
    firstFrameDone = true;
    EXPECT_TRUE(p.pool->RunFrame(1, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                                 r.maxSizeSquared, 0));
    capture.take();
    EXPECT_EQ(p.pixels(), want);
}

// Two failures close together: worker 3 wakes for the first frame and
// stalls while workers 1 and 2 finish it; in the second frame worker 1 fails
// before anyone has taken a band and drops them all, and while it is still
// giving that frame up, worker 3 (still on its wake-up for the first frame)
// fails too. Only worker 1's failure counts: the second frame, with no band
// written, is reported failed, and the third frame is whole. The frame hook
// holds whichever wake-up reaches the second frame, so the order holds
// however the workers are scheduled.
TEST(CPUThreads, AStaleFailureNeverMakesAFailedFrameWhole)
{
    const FractalRecord r = mandelbrot(16);
    const auto want = reference(0, 1, r, 2048, 128);  // 2 rows a band: 64 bands
    std::atomic<bool> worker1Failed{false};
    Signal worker3Woke, worker1GivingUp, worker3GaveUp;
    const WakeHook hook([&](int index) {
        if (index == 3 && !worker3Woke.isRaised()) {
            worker3Woke.raise();
            worker1GivingUp.wait();
            throw std::runtime_error("injected");
        }
        // Frame 1 ends only once worker 3 holds one of its tokens.
        worker3Woke.wait();
    });
    cpuThreadsHooks::frameHookForTesting = [&](int index, std::uint32_t frame) {
        if (frame != 2)
            return;
        if (index == 1 && !worker1Failed.exchange(true))
            throw std::runtime_error("injected");
        // Every band of frame 2 is left to worker 1's drop.
        worker1GivingUp.wait();
    };
    cpuThreadsHooks::giveUpHookForTesting = [&](int index) {
        if (index == 1) {
            worker1GivingUp.raise();
            worker3GaveUp.wait();
        } else if (index == 3) {
            worker3GaveUp.raise();
        }
    };
    struct ClearHooks {
        ~ClearHooks()
        {
            cpuThreadsHooks::frameHookForTesting = nullptr;
            cpuThreadsHooks::giveUpHookForTesting = nullptr;
        }
    } clearHooks;
    Pool p(2048, 128, 3);
    auto run = [&] {
        // Captured only while it runs, so a failure's message stays visible.
        StdoutCapture capture;
        const bool whole = p.pool->RunFrame(1, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy,
                                            r.maxIters, r.maxSizeSquared, 0);
        return std::make_pair(whole, capture.take());
    };
    EXPECT_TRUE(run().first);
    EXPECT_EQ(p.pixels(), want);
    std::fill(p.image.begin(), p.image.end(), untouched);
    const auto [secondWhole, log] = run();
    EXPECT_FALSE(secondWhole);
    EXPECT_TRUE(worker3GaveUp.isRaised());
    EXPECT_EQ(p.pixels(), std::vector<std::uint16_t>(2048 * 128, untouched));
    EXPECT_TRUE(run().first);
    EXPECT_EQ(p.pixels(), want);
    EXPECT_NE(log.find("Thread 1 threw an exception: std::exception\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Thread 3 threw an exception: std::exception\n"), std::string::npos) << log;
}

// Pixels that never escape with a limit of 2e9 steps would hold a frame for
// hours; abandoning from another thread ends it, and later frames do not
// start. Every kernel set stops (extended precision is always scalar): with
// every worker inside its first pixel, and with the one pixel that never
// escapes left running after all others are done. The abandonment comes
// once a worker is inside the frame; its end is awaited with the generous
// limit, never timed.
TEST(CPUThreads, AbandonedFrameEndsPromptlyAndLaterFramesReturnAtOnce)
{
    struct Frame { const char* what; std::uint64_t w, h; long double xMin, xMax, yMin, yMax; };
    const Frame frames[] = {
        {"inside the main cardioid", 40, 40, -0.5L, 0, -0.25L, 0.25L},
        // Along the real axis from 11.7 down to 0 in steps of 0.3.
        {"only the last pixel inside", 40, 1, 11.7L, -0.3L, 0, 1},
    };
    struct ClearHook {
        ~ClearHook() { cpuThreadsHooks::frameHookForTesting = nullptr; }
    } clearHook;
    for (const Frame& f : frames) {
        FractalRecord r = mandelbrot(2000000000);
        r.xMin = f.xMin; r.xMax = f.xMax; r.yMin = f.yMin; r.yMax = f.yMax;
        for (KernelSet set : supportedKernelSets()) {
            for (int code : {1, 2, 3}) {
                if (code == 3 && set != KernelSet::scalar)
                    continue;
                const std::string what = std::string(f.what) + ", " + kernelSetName(set) +
                                         ", precision " + std::to_string(code);
                Signal inFrame;
                cpuThreadsHooks::frameHookForTesting = [&](int, std::uint32_t) {
                    inFrame.raise();
                };
                setenv("ZENTROP_CPU_KERNELS", kernelSetName(set), 1);
                Pool p(f.w, f.h, 4);
                unsetenv("ZENTROP_CPU_KERNELS");
                ASSERT_EQ(p.pool->Kernels(), set);
                std::atomic<bool> returned{false}, whole{true};
                std::thread caller([&] {
                    whole = p.pool->RunFrame(code, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy,
                                             r.maxIters, r.maxSizeSquared, 0);
                    returned = true;
                });
                EXPECT_TRUE(inFrame.wait()) << what;
                p.pool->AbandonFrames();
                if (!waitForState([&] { return returned.load(); })) {
                    // The frame runs on for hours: nothing can be joined.
                    ADD_FAILURE() << what << ": the abandoned frame did not end";
                    std::fflush(stdout);
                    std::_Exit(1);
                }
                caller.join();
                EXPECT_FALSE(whole.load()) << what;

                std::fill(p.image.begin(), p.image.end(), untouched);
                EXPECT_FALSE(p.pool->RunFrame(code, -2, 2, -1.5, 1.5, 0, 0, 10, 4, 0));
                EXPECT_EQ(p.image, std::vector<std::uint16_t>(p.image.size(), untouched));
            }
        }
    }
    cpuThreadsHooks::frameHookForTesting = nullptr;
    Pool finished(16, 16, 2);
    EXPECT_TRUE(finished.pool->RunFrame(2, -2, 2, -1.5, 1.5, 0, 0, 10, 4, 0));
}

TEST(CPUThreads, LogsItsSizeAtStartAndItsShutDownLinesInOrder)
{
    std::vector<std::uint16_t> image(64 * 64);
    testing::internal::CaptureStdout();
    auto pool = std::make_unique<CPUThreads>(3, 64, 64, image.data(), 5);
    const std::string start = testing::internal::GetCapturedStdout();
    EXPECT_EQ(start, "Maximum CPU threads: 3\n");
    EXPECT_EQ(pool->ThreadCount(), 5u);

    testing::internal::CaptureStdout();
    pool.reset();
    EXPECT_EQ(linesOf(testing::internal::GetCapturedStdout()),
              (std::vector<std::string>{"Releasing OpenCL resources ...[DONE]",
                                        "Shutting down threads", "Shutting down threads",
                                        "Thread shutdown complete"}));
}

TEST(CPUThreads, UnknownFractalIsReportedOncePerFrameAndLeavesZeros)
{
    Pool p(64, 64);
    for (int type : {14, -1}) {
        testing::internal::CaptureStdout();
        p.run(type, 1, mandelbrot());
        EXPECT_EQ(linesOf(testing::internal::GetCapturedStdout()),
                  std::vector<std::string>{"ERROR - Unknown fractal"});
        EXPECT_EQ(p.pixels(), std::vector<std::uint16_t>(64 * 64, 0));
    }
}

TEST(CPUThreads, ZeroHardwareThreadsStillStartsOneWorker)
{
    Pool p(32, 32, 0);
    EXPECT_EQ(p.log, "Maximum CPU threads: 1\n");
    EXPECT_EQ(p.pool->ThreadCount(), 1u);
    p.run(0, 2, mandelbrot(), 3);
    EXPECT_EQ(p.pixels(), reference(0, 2, mandelbrot(), 32, 32));
}

// Sizes whose rows the bands do not divide evenly (the last band is
// clipped): every pixel is still computed and nothing outside the image is
// written.
TEST(CPUThreads, UnevenSizesStayInsideTheImage)
{
    const std::pair<std::uint64_t, std::uint64_t> sizes[] = {{300, 70}, {7, 5}, {520, 3}};
    for (auto [w, h] : sizes) {
        Pool p(w, h, 3);
        p.run(0, 3, mandelbrot(24));
        EXPECT_EQ(p.pixels(), reference(0, 3, mandelbrot(24), w, h)) << w << " x " << h;
        EXPECT_TRUE(p.guardsIntact()) << w << " x " << h;
    }
    Pool empty(0, 16, 2);
    empty.run(0, 1, mandelbrot());  // returns at once: nothing to compute
    EXPECT_TRUE(empty.guardsIntact());
}

TEST(CPUThreads, RejectsPrecisionCodesOutsideOneToThree)
{
    Pool p(16, 16, 2);
    EXPECT_THROW(p.run(0, 0, mandelbrot()), std::out_of_range);
    EXPECT_THROW(p.run(0, 4, mandelbrot()), std::out_of_range);
    p.run(0, 1, mandelbrot());  // the pool still works
    EXPECT_EQ(p.pixels(), reference(0, 1, mandelbrot(), 16, 16));
}

TEST(CPUThreads, FrameWithoutOutputBufferCompletesWithoutWriting)
{
    StdoutCapture capture;
    {
        CPUThreads pool(0, 32, 32, nullptr, 2);
        pool.RunFrame(1, -2, 2, -1.5, 1.5, 0, 0, 10, 4, 0);
    }
    const auto lines = linesOf(capture.take());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Buffer is NULL"), lines.end());
}

}  // namespace
