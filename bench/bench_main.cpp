// The one entry point of the benchmark program; every bench_*.cpp registers
// its benchmarks with it.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
