// Whole 2048 x 2048 frames of each catalogue fractal in each precision on the
// CPU worker pool with each kernel set this processor runs; the plain scalar
// loop on every hardware thread and on one thread for comparison; frames of
// one step (the fixed cost of a frame); a zoomed double frame (the zoom's
// frame rate); the cost of the scalar stop check; and the polynomial frames
// at escape bounds where orbits overflow and turn NaN, against bound 16. Reports time per frame
// and formula iterations per second; it measures, it does not judge.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "app/fractal_catalogue.h"
#include "compute/fractal_record.h"
#include "compute/cpu_kernels.h"
#include "compute/cpu_threads.h"
#include "compute/fractal_formulas.h"
#include "compute/fractal_steps.h"
#include "compute/precision_mode.h"

namespace {

constexpr std::uint64_t side = 2048;

// The built-in catalogue's record of a type (Julia with its default preset).
FractalRecord recordOf(int type) { return builtInFractalRecord(type, juliaDefault); }

// The record's name as a benchmark name part: letters and digits only.
std::string nameOf(int type)
{
    std::string name;
    for (char c : recordOf(type).name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

// True when the first step of pixel (x, y) already escapes, so a stored 0
// stands for one step and not for maxIters steps.
template <int Type, typename T>
bool escapesAtOnce(const FractalRecord& r, std::uint64_t x, std::uint64_t y)
{
    const T w = T(side), h = T(side);
    const cpuComplex<T> p{formulas::planeCoord(T(r.xMin), T(r.xMax), T(x), w),
                          formulas::planeCoord(T(r.yMin), T(r.yMax), T(y), h)};
    const cpuComplex<T> k{T(r.cx), T(r.cy)};
    const cpuComplex<T> z0 = formulas::start<Type>(p);
    const cpuComplex<T> z1 = formulas::step<Type>(z0, z0.re * z0.re, z0.im * z0.im, p, k);
    return z1.re * z1.re + z1.im * z1.im > T(r.maxSizeSquared);
}

template <int Type>
bool escapesAtOnceIn(int precision, const FractalRecord& r, std::uint64_t x, std::uint64_t y)
{
    if (precision == 3)
        return escapesAtOnce<Type, long double>(r, x, y);
    if (precision == 2)
        return escapesAtOnce<Type, double>(r, x, y);
    return escapesAtOnce<Type, float>(r, x, y);
}

template <int... Types>
bool escapesAtOnceByType(std::integer_sequence<int, Types...>, int type, int precision,
                         const FractalRecord& r, std::uint64_t x, std::uint64_t y)
{
    bool result = false;
    ((type == Types ? (result = escapesAtOnceIn<Types>(precision, r, x, y), true) : false) || ...);
    return result;
}

// Formula steps one frame took, recovered from its counts (the catalogue's
// limits stay below 65536, so no count has wrapped).
double stepsInFrame(const std::vector<std::uint16_t>& image, int type, int precision,
                    const FractalRecord& r)
{
    setX87ForPrecision(precision);
    double steps = 0;
    for (std::uint64_t y = 0; y < side; ++y)
        for (std::uint64_t x = 0; x < side; ++x) {
            const std::uint16_t c = image[x + y * side];
            if (c != 0)
                steps += c + 1;
            else
                steps += escapesAtOnceByType(std::make_integer_sequence<int, fractalTypeCount>{},
                                             type, precision, r, x, y)
                             ? 1
                             : r.maxIters;
        }
    return steps;
}

// One pool per kernel set, built with ZENTROP_CPU_KERNELS naming it, over
// the hardware thread count.
struct SharedPool {
    explicit SharedPool(KernelSet set) : image(side * side)
    {
        setenv("ZENTROP_CPU_KERNELS", kernelSetName(set), 1);
        pool = std::make_unique<CPUThreads>(0, side, side, image.data());
        unsetenv("ZENTROP_CPU_KERNELS");
    }
    std::vector<std::uint16_t> image;
    std::unique_ptr<CPUThreads> pool;
};

SharedPool& sharedPool(KernelSet set)
{
    static std::map<KernelSet, std::unique_ptr<SharedPool>> pools;
    auto& slot = pools[set];
    if (!slot)
        slot = std::make_unique<SharedPool>(set);
    return *slot;
}

void countSteps(benchmark::State& state, const std::vector<std::uint16_t>& image, int type,
                int precision, const FractalRecord& r, double threads)
{
    const double steps = stepsInFrame(image, type, precision, r);
    state.counters["iters/s"] = benchmark::Counter(steps * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
}

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void poolFrameOf(benchmark::State& state, KernelSet set, int type, int precision,
                 const FractalRecord& r)
{
    SharedPool& s = sharedPool(set);
    for (auto _ : state)
        s.pool->RunFrame(precision, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                         r.maxSizeSquared, type);
    countSteps(state, s.image, type, precision, r, double(s.pool->ThreadCount()));
}

void poolFrame(benchmark::State& state, KernelSet set, int type, int precision)
{
    poolFrameOf(state, set, type, precision, recordOf(type));
}

// The fixed cost of a frame: every pixel escapes or ends after one step.
void cheapFrame(benchmark::State& state, KernelSet set, int precision)
{
    FractalRecord r = recordOf(0);
    r.maxIters = 1;
    SharedPool& s = sharedPool(set);
    for (auto _ : state)
        s.pool->RunFrame(precision, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                         r.maxSizeSquared, 0);
    state.counters["threads"] = double(s.pool->ThreadCount());
}

// A frame of an animated zoom into seahorse valley, where pixels average
// over 300 steps: frames per second of the zoom on this machine.
FractalRecord zoomRecord()
{
    FractalRecord r = recordOf(0);
    const long double cx = -0.7453L, cy = 0.1127L, half = 0.01L;
    r.xMin = cx - half; r.xMax = cx + half; r.yMin = cy - half * 0.75L; r.yMax = cy + half * 0.75L;
    return r;
}

// frames/s as measured; idle_frames/s as the machine's hardware threads
// would give if the pool had them to itself (their count over the CPU time
// a frame takes).
void zoomFrame(benchmark::State& state, KernelSet set)
{
    const double cpu0 = processCpuSeconds();
    poolFrameOf(state, set, 0, 2, zoomRecord());
    const double cpuPerFrame = (processCpuSeconds() - cpu0) / double(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    state.counters["cpu_s/frame"] = cpuPerFrame;
    state.counters["idle_frames/s"] =
        double(std::max(1u, std::thread::hardware_concurrency())) / cpuPerFrame;
}

// The plain scalar loop on every hardware thread: thread t computes rows
// t, t + n, t + 2n, ... with the scalar formulas. The measure the pool is
// compared with; the threads are started for each frame.
void plainLoopOnce(int type, int precision, const FractalRecord& r, std::uint16_t* image)
{
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    auto rows = [&](unsigned t) {
        setX87ForPrecision(precision);
        for (std::uint64_t y = t; y < side; y += n) {
            if (precision == 2) {
                const WorkItem<double> item{0, int(side), int(y), int(y) + 1, double(r.xMin),
                                            double(r.xMax), double(r.yMin), double(r.yMax),
                                            double(r.cx), double(r.cy)};
                computeRectangle<double>(item, type, r.maxIters, double(r.maxSizeSquared),
                                         double(side), double(side), image, side);
            } else {
                const WorkItem<float> item{0, int(side), int(y), int(y) + 1, float(r.xMin),
                                           float(r.xMax), float(r.yMin), float(r.yMax),
                                           float(r.cx), float(r.cy)};
                computeRectangle<float>(item, type, r.maxIters, float(r.maxSizeSquared),
                                        float(side), float(side), image, side);
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < n; ++t)
        threads.emplace_back(rows, t);
    for (auto& t : threads)
        t.join();
}

void plainLoopFrame(benchmark::State& state, int type, int precision, int maxIters)
{
    FractalRecord r = recordOf(type);
    if (maxIters)
        r.maxIters = maxIters;
    std::vector<std::uint16_t> image(side * side);
    for (auto _ : state)
        plainLoopOnce(type, precision, r, image.data());
    countSteps(state, image, type, precision, r,
               double(std::max(1u, std::thread::hardware_concurrency())));
}

// The pool (widest kernel set) and the plain loop on the same frame, one
// after the other in every iteration, so that both see the same load on a
// shared machine: their ratio is the figure to read. Also the CPU time
// either spends per frame.
void compareFrame(benchmark::State& state, int type, int precision)
{
    const FractalRecord r = recordOf(type);
    SharedPool& s = sharedPool(supportedKernelSets().back());
    std::vector<std::uint16_t> plain(side * side);
    double poolTime = 0, plainTime = 0, poolCpu = 0, plainCpu = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        s.pool->RunFrame(precision, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                         r.maxSizeSquared, type);
        const double pool = seconds(t0);
        const double cpu1 = processCpuSeconds();
        const auto t1 = std::chrono::steady_clock::now();
        plainLoopOnce(type, precision, r, plain.data());
        const double loop = seconds(t1);
        const double cpu2 = processCpuSeconds();
        poolTime += pool;
        plainTime += loop;
        poolCpu += cpu1 - cpu0;
        plainCpu += cpu2 - cpu1;
        state.SetIterationTime(pool + loop);
    }
    if (s.image != plain)
        state.SkipWithError("the pool and the plain loop disagree");
    const double n = double(state.iterations());
    state.counters["pool_ms"] = poolTime / n * 1e3;
    state.counters["plain_ms"] = plainTime / n * 1e3;
    state.counters["plain/pool"] = plainTime / poolTime;
    state.counters["cpu plain/pool"] = plainCpu / poolCpu;
    state.counters["pool_cpu_s"] = poolCpu / n;
    state.counters["plain_cpu_s"] = plainCpu / n;
}

// The whole Mandelbrot frame as one band on the calling thread, with one
// kernel set: the speed of a kernel on one core.
template <typename T>
void singleThreadFrame(benchmark::State& state, KernelSet set)
{
    const FractalRecord r = recordOf(0);
    std::vector<std::uint16_t> image(side * side);
    BandJob<T> job;
    job.width = int(side);
    job.y0 = 0;
    job.y1 = int(side);
    job.xMin = T(r.xMin); job.xMax = T(r.xMax); job.yMin = T(r.yMin); job.yMax = T(r.yMax);
    job.cx = T(r.cx); job.cy = T(r.cy);
    job.widthT = T(side); job.heightT = T(side);
    std::vector<T> coordinatesX(side), coordinatesY(side);
    for (std::uint64_t i = 0; i < side; ++i) {
        coordinatesX[i] = formulas::planeCoord(job.xMin, job.xMax, T(i), job.widthT);
        coordinatesY[i] = formulas::planeCoord(job.yMin, job.yMax, T(i), job.heightT);
    }
    job.columnX = coordinatesX.data();
    job.rowY = coordinatesY.data();
    job.maxSizeSquared = T(r.maxSizeSquared);
    job.maxIters = r.maxIters;
    job.out = image.data();
    for (auto _ : state)
        computeBand(set, 0, job);
    countSteps(state, image, 0, sizeof(T) == sizeof(float) ? 1 : 2, r, 1);
}

void scalarFrame(benchmark::State& state, int precision)
{
    const FractalRecord r = recordOf(0);
    std::vector<std::uint16_t> image(side * side);
    for (auto _ : state)
        computeFrameScalar(0, precision, r, side, side, image.data());
    countSteps(state, image, 0, precision, r, 1);
}

// The same frame through the rectangle loop that looks at an abandonment flag
// every few thousand steps, as the pool's scalar path does: its cost against
// scalarFrame is the cost of being able to stop.
template <typename T>
void scalarFrameWithStopCheck(benchmark::State& state)
{
    const FractalRecord r = recordOf(0);
    const std::atomic<bool> never{false};
    std::vector<std::uint16_t> image(side * side);
    const WorkItem<T> item{0, int(side), 0, int(side), T(r.xMin), T(r.xMax), T(r.yMin),
                           T(r.yMax), T(r.cx), T(r.cy)};
    for (auto _ : state)
        computeRectangle<T>(item, 0, r.maxIters, T(r.maxSizeSquared), T(side), T(side),
                            image.data(), side, &never);
    countSteps(state, image, 0, sizeof(T) == sizeof(float) ? 1 : 2, r, 1);
}

// The catalogue frame of a type at bound 16 and at a large bound, one after
// the other in every iteration on the pool (widest kernel set), so that
// both see the same load: large/16 is the figure to read.
void boundRatioFrame(benchmark::State& state, int type, int precision, long double bound)
{
    FractalRecord ordinary = recordOf(type);
    ordinary.maxSizeSquared = 16;
    FractalRecord large = ordinary;
    large.maxSizeSquared = bound;
    SharedPool& s = sharedPool(supportedKernelSets().back());
    const auto frame = [&](const FractalRecord& r) {
        const auto t0 = std::chrono::steady_clock::now();
        s.pool->RunFrame(precision, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                         r.maxSizeSquared, type);
        return seconds(t0);
    };
    double ordinaryTime = 0, largeTime = 0;
    for (auto _ : state) {
        const double a = frame(ordinary);
        const double b = frame(large);
        ordinaryTime += a;
        largeTime += b;
        state.SetIterationTime(a + b);
    }
    const double n = double(state.iterations());
    state.counters["bound16_ms"] = ordinaryTime / n * 1e3;
    state.counters["large_ms"] = largeTime / n * 1e3;
    state.counters["large/16"] = largeTime / ordinaryTime;
}

const char* precisionName(int precision)
{
    return precision == 1 ? "float" : precision == 2 ? "double" : "extended";
}

template <typename F, typename... Args>
void add(const std::string& name, F f, Args... args)
{
    benchmark::RegisterBenchmark(name.c_str(), f, args...)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.3);
}

// Mandelbrot and the four types whose frames are cheap at their catalogue
// settings, for the comparison with the plain loop.
constexpr int comparedTypes[] = {0, 8, 13, 9, 11};

const bool registered = [] {
    const std::vector<KernelSet> sets = supportedKernelSets();
    for (int type = 0; type < fractalTypeCount; ++type) {
        const std::string base = std::string("PoolFrame/") + nameOf(type) + "/";
        for (int precision = 1; precision <= 2; ++precision) {
            if (!hasVectorKernel(type)) {
                add(base + precisionName(precision), poolFrame, sets.back(), type, precision);
                continue;
            }
            for (KernelSet set : sets)
                add(base + precisionName(precision) + "/" + kernelSetName(set), poolFrame, set,
                    type, precision);
        }
        add(base + "extended", poolFrame, sets.back(), type, 3);
    }
    for (int type : comparedTypes)
        for (int precision = 1; precision <= 2; ++precision)
            add(std::string("PlainLoopFrame/") + nameOf(type) + "/" +
                    precisionName(precision),
                plainLoopFrame, type, precision, 0);
    for (int type : comparedTypes)
        for (int precision = 1; precision <= 2; ++precision)
            benchmark::RegisterBenchmark((std::string("CompareFrame/") + nameOf(type) +
                                          "/" + precisionName(precision))
                                             .c_str(),
                                         compareFrame, type, precision)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->MinTime(2);
    const struct {
        int precision;
        long double bound;
        const char* text;
    } largeBounds[] = {{1, 1e30L, "1e30"},     {2, 1e300L, "1e300"},   {1, 1e4000L, "1e4000"},
                       {2, 1e4000L, "1e4000"}, {3, 1e300L, "1e300"},   {3, 1e4000L, "1e4000"}};
    for (int type : {11, 12, 13})
        for (const auto& b : largeBounds)
            benchmark::RegisterBenchmark((std::string("BoundFrame/") + nameOf(type) + "/" +
                                          precisionName(b.precision) + "/" + b.text)
                                             .c_str(),
                                         boundRatioFrame, type, b.precision, b.bound)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->MinTime(1);
    for (int precision = 1; precision <= 2; ++precision) {
        for (KernelSet set : sets)
            add(std::string("CheapFrame/Pool/") + precisionName(precision) + "/" +
                    kernelSetName(set),
                cheapFrame, set, precision);
        add(std::string("CheapFrame/PlainLoop/") + precisionName(precision), plainLoopFrame, 0,
            precision, 1);
    }
    for (KernelSet set : sets)
        add(std::string("ZoomFrame/double/") + kernelSetName(set), zoomFrame, set);
    for (KernelSet set : sets) {
        add(std::string("SingleThreadFrame/Mandelbrot/float/") + kernelSetName(set),
            singleThreadFrame<float>, set);
        add(std::string("SingleThreadFrame/Mandelbrot/double/") + kernelSetName(set),
            singleThreadFrame<double>, set);
    }
    for (int precision = 1; precision <= 3; ++precision)
        benchmark::RegisterBenchmark(
            (std::string("ScalarFrame/Mandelbrot/") + precisionName(precision)).c_str(),
            scalarFrame, precision)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    benchmark::RegisterBenchmark("ScalarFrameWithStopCheck/Mandelbrot/float",
                                 scalarFrameWithStopCheck<float>)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("ScalarFrameWithStopCheck/Mandelbrot/double",
                                 scalarFrameWithStopCheck<double>)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    return true;
}();

}  // namespace
