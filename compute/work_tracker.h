// Frame-completion bookkeeping of the CPU worker pool: how many bands a
// frame has, how many are reported done, and the two semaphores that start
// the workers and wake the caller when the last band is reported.
#pragma once
#include <cstdint>
#include <mutex>

#include "platform/semaphore.h"

class CWorkTracker {
public:
    // Resets the counters for a frame of `bands` bands that `release` workers
    // are woken for.
    void ResetFrame(std::int64_t release, std::int64_t bands);

    // Announces the frame and releases one start token per woken worker.
    void StartFrame();

    // A worker reports `n` finished bands (0 is valid). Wakes the caller once
    // when every band of the frame has been reported.
    void BandsDone(std::int64_t n);

    platform::Semaphore startSemaphore;
    platform::Semaphore doneSemaphore;

private:
    std::recursive_mutex mutex;  // guards everything below
    std::int64_t releaseCount = 0;  // start tokens of the frame
    std::int64_t bands = 0;         // bands of the frame
    std::int64_t done = 0;          // bands reported finished
    bool started = false;
    bool signalled = false;
};
