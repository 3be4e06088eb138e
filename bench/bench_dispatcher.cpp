// The frame step's own cost around the worker pool (the 8 MiB hand-off of
// a finished frame), whole CPU frames through the step, with the formula
// iterations per second to compare with the pool's own frames, and the
// frames a zoom shows a second through the dispatcher thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "app/frame_pacing.h"
#include "app/state.h"
#include "app/stepper.h"
#include "compute/compute_frame.h"
#include "compute/compute_thread.h"
#include "compute/cpu_threads.h"
#include "compute/fractal_steps.h"
#include "compute/frame_buffer_pool.h"

namespace {

// The settings a CPU frame step needs, as start-up leaves them, with a
// Mandelbrot view of its own as the live record: x from -2 to 1 (the
// catalogue's record spans -2 to 2), y from -1.5 to 1.5.
class StepSetup {
public:
    explicit StepSetup(int maxIters)
    {
        resultBuffer = std::make_unique<std::uint16_t[]>(2 * imageWidth * imageHeight);
        workers = std::make_unique<CPUThreads>(0, imageWidth, imageHeight,
                                               resultBuffer.get());
        cpuThreads = workers.get();
        cpuThreadCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        cpuMode = true;
        useDouble = useExtended = false;
        interopInUse = false;
        kernelBuildState.reset();
        stopCompute = false;
        timingLogs = false;
        benchmarkMode = false;
        // The step computes nothing before the display is set up.
        textureState.initialised = true;
        record.xMin = -2.0L;
        record.xMax = 1.0L;
        record.yMin = -1.5L;
        record.yMax = 1.5L;
        record.maxIters = maxIters;
        record.maxSizeSquared = 4.0L;
        std::lock_guard<std::mutex> lock(pendingMutex);
        pendingFractals.clear();
        liveFractal = record;
    }
    // Makes `r` the live record, the one every step without a queued
    // record computes.
    void show(const FractalRecord& r)
    {
        record = r;
        std::lock_guard<std::mutex> lock(pendingMutex);
        liveFractal = r;
    }

    ~StepSetup()
    {
        textureState.initialised = false;
        cpuThreads = nullptr;
        workers.reset();
        resultBuffer.reset();
    }

    // One request, one step, and the display's side: take and give back.
    // Returns whether the step delivered a frame.
    static bool frame()
    {
        {
            std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
            framesOutstanding = 1;
        }
        computeFrame(false);
        IterationBuffer shown = popFinishedBuffer();
        const bool delivered = static_cast<bool>(shown);
        if (delivered)
            returnFreeBuffer(std::move(shown));
        return delivered;
    }

    // Formula steps of the frame in resultBuffer, from its counts: a count c
    // took c + 1 steps, a 0 either one step (escaped at once) or maxIters.
    double stepsInFrame() const
    {
        const float w = static_cast<float>(imageWidth), h = static_cast<float>(imageHeight);
        double steps = 0;
        for (std::uint64_t y = 0; y < imageHeight; ++y) {
            const float im = formulas::planeCoord(static_cast<float>(record.yMin),
                                                  static_cast<float>(record.yMax),
                                                  static_cast<float>(y), h);
            for (std::uint64_t x = 0; x < imageWidth; ++x) {
                const std::uint16_t c = resultBuffer[x + y * imageWidth];
                if (c != 0) {
                    steps += c + 1;
                    continue;
                }
                const float re = formulas::planeCoord(static_cast<float>(record.xMin),
                                                      static_cast<float>(record.xMax),
                                                      static_cast<float>(x), w);
                steps += re * re + im * im > 4.0f ? 1 : record.maxIters;
            }
        }
        return steps;
    }

private:
    std::unique_ptr<CPUThreads> workers;
    FractalRecord record;
};

// The hand-off alone: a pool buffer out, the image copied in, on to the
// finished queue and back to free, as one frame does.
void BM_FrameHandOff(benchmark::State& state)
{
    const std::uint64_t pixels = imageWidth * imageHeight;
    auto source = std::make_unique<std::uint16_t[]>(pixels);
    for (auto _ : state) {
        IterationBuffer b = framePool.TakeFree();
        std::copy_n(source.get(), pixels, b.get());
        framePool.PutFinished(std::move(b));
        returnFreeBuffer(popFinishedBuffer());
    }
    state.SetBytesProcessed(state.iterations() * pixels * 2);
}
BENCHMARK(BM_FrameHandOff)->Unit(benchmark::kMillisecond);

void BM_CpuFrameThroughTheStep(benchmark::State& state)
{
    StepSetup setup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!StepSetup::frame()) {
            state.SkipWithError("the frame step delivered no frame");
            return;
        }
    }
    state.counters["iters/s"] = benchmark::Counter(setup.stepsInFrame() * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["threads"] = double(cpuThreadCount.load());
}
BENCHMARK(BM_CpuFrameThroughTheStep)->Arg(1)->Arg(64)->Arg(768)->Unit(benchmark::kMillisecond)->UseRealTime();

int framesOutstandingNow()
{
    std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
    return framesOutstanding;
}

// Frames of a zoom into seahorse valley (pixels average over 300 steps)
// shown through the dispatcher thread, driven as the frame loop drives it:
// passes on the loop's 60 Hz beat, each asking for one more frame while no
// more than maxFramesOutstandingForStep wait, waking the dispatcher as the
// display does and showing the oldest finished frame. One iteration is one
// frame shown; frames/s includes the hand-off between loop and dispatcher.
void BM_ZoomFramesThroughTheDispatcher(benchmark::State& state)
{
    StepSetup setup(768);
    FractalRecord zoom;
    const long double cx = -0.7453L, cy = 0.1127L, half = 0.01L;
    zoom.xMin = cx - half;
    zoom.xMax = cx + half;
    zoom.yMin = cy - half * 0.75L;
    zoom.yMax = cy + half * 0.75L;
    zoom.maxIters = 768;
    zoom.maxSizeSquared = 4.0L;
    setup.show(zoom);
    cancelFrameRequests();
    std::thread dispatcher(computeThread);
    FramePacer pacer(60);
    auto due = FramePacer::Clock::now();
    for (auto _ : state) {
        for (bool shown = false; !shown;) {
            std::this_thread::sleep_until(due);
            due = pacer.nextPass(FramePacer::Clock::now());
            if (framesOutstandingNow() <= maxFramesOutstandingForStep)
                requestOneMoreFrame();
            if (frameGate(false) != FrameGate::closed)
                wakeDispatcher();
            if (IterationBuffer b = popFinishedBuffer()) {
                returnFreeBuffer(std::move(b));
                shown = true;
            }
        }
    }
    cancelFrameRequests();
    stopDispatcher();
    dispatcher.join();
    stopCompute = false;
    while (IterationBuffer b = popFinishedBuffer())
        returnFreeBuffer(std::move(b));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZoomFramesThroughTheDispatcher)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

}  // namespace
