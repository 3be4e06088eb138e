// Test seams of the CPU worker pool (cpu_threads.h), included only by the
// pool and its tests. Set only while no pool exists.
//
// frameStartHookForTesting: RunFrame calls it with the frame's precision
// code once it has checked the code, before it hands the frame to the
// workers (so a test can tell that the next frame is starting).
// wakeHookForTesting: each worker calls it with its index at every wake-up,
// after it has noted the frame it woke for, and before it reads the frame
// it computes and takes its first band.
// frameHookForTesting: a worker calls it with its index and the frame's
// number (1 for the pool's first frame, counting up) once it has read the
// frame it computes and found that it takes part, before it takes a band.
// giveUpHookForTesting: a worker that failed calls it with its index once
// it has dropped what it drops and marked what it marks, before it reports
// its bands.
#pragma once
#include <cstdint>
#include <functional>

namespace cpuThreadsHooks {

inline std::function<void(int)> frameStartHookForTesting;
inline std::function<void(int)> wakeHookForTesting;
inline std::function<void(int, std::uint32_t)> frameHookForTesting;
inline std::function<void(int)> giveUpHookForTesting;

}  // namespace cpuThreadsHooks
