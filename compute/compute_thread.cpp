#include "compute/compute_thread.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "compute/compute_frame.h"
#include "compute/compute_state.h"

namespace {

bool passRequested = false;  // computeWakeMutex

// Sleeps until a pass is asked for or the stop is set; true for the stop.
bool waitForRequest()
{
    std::unique_lock<std::mutex> lock(computeWakeMutex);
    computeWake.wait(lock, [] { return stopCompute || passRequested; });
    passRequested = false;
    return stopCompute;
}

}  // namespace

void computeThread()
{
    while (!waitForRequest()) {
        if (syncMode) {
            // The frames are computed for the main thread; sleep_for
            // resumes after an interruption for the time left.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } else if (computeFrame(interopInUse)) {
            return;
        }
    }
}

void wakeDispatcher()
{
    {
        std::lock_guard<std::mutex> lock(computeWakeMutex);
        passRequested = true;
    }
    computeWake.notify_one();
}

void stopDispatcher()
{
    {
        std::lock_guard<std::mutex> lock(computeWakeMutex);
        stopCompute = true;
    }
    computeWake.notify_one();
}
