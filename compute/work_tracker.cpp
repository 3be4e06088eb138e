/*
 * Counts a frame's finished bands under one mutex; StartFrame hands out the start tokens, and
 * BandsDone wakes the caller once per frame.
 */
#include "compute/work_tracker.h"

void CWorkTracker::ResetFrame(std::int64_t release, std::int64_t frameBands)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    releaseCount = release;
    bands = frameBands;
    done = 0;
    started = false;
    signalled = false;
}

void CWorkTracker::StartFrame()
{
    std::int64_t tokens;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        started = true;
        tokens = releaseCount;
    }
    // Released outside the lock, from a copy read under it.
    startSemaphore.release(static_cast<std::ptrdiff_t>(tokens));
}

void CWorkTracker::BandsDone(std::int64_t n)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    done += n;
    // Reports before StartFrame only add up, and signalled keeps the wake-up to one per frame.
    if (started && done == bands && !signalled) {
        doneSemaphore.release();
        signalled = true;
    }
}
