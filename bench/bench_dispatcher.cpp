// The frame step's own cost around the worker pool (the 8 MiB hand-off of
// a finished frame) and whole CPU frames through the step for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "app/state.h"
#include "compute/compute_frame.h"
#include "compute/cpu_threads.h"
#include "compute/frame_buffer_pool.h"

namespace {

class StepSetup {
public:
    explicit StepSetup(int maxIters)
    {
        resultBuffer = std::make_unique<std::uint16_t[]>(2 * imageWidth * imageHeight);
        workers = std::make_unique<CPUThreads>(0, &cpuPrecision, imageWidth, imageHeight,
                                               resultBuffer.get());
        cpuThreads = workers.get();
        cpuMode = true;
        timingLogs = false;
        FractalRecord r;
        r.xMin = -2.0L;
        r.xMax = 1.0L;
        r.yMin = -1.5L;
        r.yMax = 1.5L;
        r.maxIters = maxIters;
        r.maxSizeSquared = 4.0L;
        std::lock_guard<std::mutex> lock(pendingMutex);
        liveFractal = r;
    }
    ~StepSetup()
    {
        cpuThreads = nullptr;
        workers.reset();
        resultBuffer.reset();
    }

    // One request, one step, and the display's side: take and give back.
    static void frame()
    {
        {
            std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
            framesOutstanding = 1;
        }
        computeFrame(false);
        returnFreeBuffer(popFinishedBuffer());
    }

private:
    std::unique_ptr<CPUThreads> workers;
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
    for (auto _ : state)
        StepSetup::frame();
}
BENCHMARK(BM_CpuFrameThroughTheStep)->Arg(1)->Arg(64)->Arg(768)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
