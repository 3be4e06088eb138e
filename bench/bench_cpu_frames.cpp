// Whole 2048 x 2048 frames of each catalogue fractal in each precision on the
// CPU worker pool, plus one single-threaded scalar Mandelbrot frame per
// precision for comparison. Reports time per frame and formula iterations
// per second; it measures, it does not judge.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/fractal_record.h"
#include "compute/cpu_threads.h"
#include "compute/fractal_formulas.h"
#include "compute/fractal_steps.h"
#include "compute/precision_mode.h"

namespace {

constexpr std::uint64_t side = 2048;

struct CatalogueRow {
    const char* name;
    double xMin, xMax, yMin, yMax, cx, cy;
    int maxIters;
    double maxSizeSquared;
};

// The built-in catalogue, one row per type (Julia with its default preset).
const CatalogueRow catalogue[fractalTypeCount] = {
    {"Mandelbrot", -2, 2, -1.5, 1.5, 0, 0, 768, 4},
    {"Julia", -1.5, 1.5, -1.5, 1.5, -0.8, 0.156, 768, 4},
    {"Sine", -8, 8, -4, 4, 0, 0, 256, 128},
    {"Cosine", -8, 8, -7, 7, 0, 0, 256, 128},
    {"HyperbolicSine", -5, 5, -4.5, 4.5, 0, 0, 256, 128},
    {"HyperbolicCosine", -8, 8, -5.5, 5.5, 0, 0, 256, 128},
    {"Barnsley1", -4, 4, -3, 3, 0.6, 1.1, 128, 4},
    {"Barnsley2", -4, 4, -3, 3, 0.6, 1.1, 128, 4},
    {"Barnsley3", -2.2, 1.7, -1.1, 1.1, 1, 0, 128, 4},
    {"BarnsleySierpinski", -2, 2, -1.2, 1.2, 0, 0, 128, 4},
    {"Dragon", -0.4, 1.4, -0.8, 0.8, 1.6493, 0.961, 4096, 4},
    {"ChebyshevT5", -2, 2, -1.5, 1.5, 0, 0, 768, 16},
    {"HermiteH4", -2, 2, -1.5, 1.5, 0, 0, 768, 16},
    {"LegendreP3", -2, 2, -1.5, 1.5, 0, 0, 768, 16},
};

FractalRecord recordOf(int type)
{
    const CatalogueRow& row = catalogue[type];
    FractalRecord r;
    r.xMin = row.xMin; r.xMax = row.xMax; r.yMin = row.yMin; r.yMax = row.yMax;
    r.cx = row.cx; r.cy = row.cy;
    r.maxIters = row.maxIters;
    r.maxSizeSquared = row.maxSizeSquared;
    r.type = type;
    r.name = row.name;
    return r;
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

struct SharedPool {
    SharedPool() : image(side * side)
    {
        pool = std::make_unique<CPUThreads>(0, &precision, side, side, image.data());
    }
    std::atomic<int> precision{1};
    std::vector<std::uint16_t> image;
    std::unique_ptr<CPUThreads> pool;
};

SharedPool& sharedPool()
{
    static SharedPool shared;
    return shared;
}

void poolFrame(benchmark::State& state, int type, int precision)
{
    SharedPool& s = sharedPool();
    const FractalRecord r = recordOf(type);
    for (auto _ : state)
        s.pool->RunFrame(precision, r.xMin, r.xMax, r.yMin, r.yMax, r.cx, r.cy, r.maxIters,
                         r.maxSizeSquared, type);
    const double steps = stepsInFrame(s.image, type, precision, r);
    state.counters["iters/s"] = benchmark::Counter(steps * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["threads"] = double(s.pool->ThreadCount());
}

void scalarFrame(benchmark::State& state, int precision)
{
    const FractalRecord r = recordOf(0);
    std::vector<std::uint16_t> image(side * side);
    for (auto _ : state)
        computeFrameScalar(0, precision, r, side, side, image.data());
    const double steps = stepsInFrame(image, 0, precision, r);
    state.counters["iters/s"] = benchmark::Counter(steps * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["threads"] = 1;
}

// The same frame through the tile loop that looks at an abandonment flag
// every few thousand steps, as the pool's workers do: its cost against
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
        computeTile<T>(item, 0, r.maxIters, T(r.maxSizeSquared), T(side), T(side), image.data(),
                       side, &never);
    const int precision = sizeof(T) == sizeof(float) ? 1 : 2;
    const double steps = stepsInFrame(image, 0, precision, r);
    state.counters["iters/s"] = benchmark::Counter(steps * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["threads"] = 1;
}

const char* precisionName(int precision)
{
    return precision == 1 ? "float" : precision == 2 ? "double" : "extended";
}

const bool registered = [] {
    for (int type = 0; type < fractalTypeCount; ++type)
        for (int precision = 1; precision <= 3; ++precision)
            benchmark::RegisterBenchmark(
                (std::string("PoolFrame/") + catalogue[type].name + "/" + precisionName(precision)).c_str(),
                poolFrame, type, precision)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(0.5);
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
