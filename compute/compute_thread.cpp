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
        // Tested right before waiting. Shut-down sets the stop without this
        // lock (it is held through whole frames), so a stop set between
        // this test and the wait is seen only at the next wake-up; shut-down
        // repeats its wake-up until the thread has ended.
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
