// Whole 2048 x 2048 frames on the first OpenCL device (PoCL on the test
// machine) in float and double, through the frame run with its blocking
// read-back, for a few catalogue records. Skipped without a device.
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <vector>

#include "app/fractal_catalogue.h"
#include "app/state.h"
#include "compute/fractal_record.h"
#include "compute/opencl_build.h"
#include "compute/opencl_devices.h"
#include "compute/opencl_frame.h"

namespace {

constexpr std::uint64_t side = 2048;

// One build of both kernels for the whole program run.
bool kernelsBuilt()
{
    static const bool built = [] {
        probeOpenCL();
        if (openCLState.devices.empty())
            return false;
        imageWidth = imageHeight = side;
        clDeviceIndex = 0;
        useDouble = openCLState.devices[0].hasDouble;
        interopInUse = false;
        kernelBuildState.request();  // as the first frame on a device asks
        buildRequestedKernels();
        return kernelBuildState.kernelsReady();
    }();
    return built;
}

void BM_OpenCLFrame(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    const bool inDouble = state.range(1) != 0;
    if (!kernelsBuilt() || (inDouble && !openCLState.deviceHasDouble)) {
        state.SkipWithError("no OpenCL device (with double support)");
        return;
    }
    std::vector<std::uint16_t> host(side * side);
    const FractalRecord r = builtInFractalRecord(type, juliaDefault);
    const std::vector<unsigned int> textures{0, 0};
    for (auto _ : state) {
        computeFrameCL(type, host.data(), textures, inDouble ? 1 : 0, r, 0);
        benchmark::DoNotOptimize(host.data());
    }
}

BENCHMARK(BM_OpenCLFrame)
    ->ArgNames({"type", "double"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
