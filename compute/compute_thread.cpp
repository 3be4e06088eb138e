#include "compute/compute_thread.h"

#include <chrono>
#include <thread>

#include "compute/compute_state.h"
#include "compute/opencl_state.h"
#include "compute/compute_frame.h"

void computeThread()
{
    for (;;) {
        std::unique_lock<std::mutex> lock(computeWakeMutex);
        // Tested under the lock right before waiting, so a stop set under
        // the same lock is never missed.
        if (stopCompute)
            return;
        // No predicate: every wake-up, spurious or not, is one pass.
        computeWake.wait(lock);
        if (syncMode) {
            // The frames are computed for the main thread; sleep_for
            // resumes after an interruption for the time left.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } else if (computeFrame(interopInUse)) {
            return;
        }
    }
}
