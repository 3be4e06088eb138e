#include "compute/work_tracker.h"

void CWorkTracker::ResetFrame(std::int64_t release, std::int64_t bands)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    releaseCount = release;
    queued = 0;
    done = 0;
    started = false;
    signalled = false;
    target = bands;
}

void CWorkTracker::StartFrame()
{
    std::int64_t tokens;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        started = true;
        queued += target;
        tokens = releaseCount;
    }
    startSemaphore.release(static_cast<std::ptrdiff_t>(tokens));
}

void CWorkTracker::BandsDone(std::int64_t n)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    done += n;
    if (started && done == queued && done == target && !signalled) {
        doneSemaphore.release();
        signalled = true;
    }
}
