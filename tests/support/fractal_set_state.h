// Test support: empties the fractal set, the compute queue and the live
// record, and sets the count of outstanding frames, so each test starts
// from a known program state.
#pragma once

#include <mutex>

#include "app/state.h"

namespace testsupport {

inline void clearFractalSet(int outstandingFrames)
{
    {
        std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
        fractalList.clear();
        currentFractal = -1;
    }
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        liveFractal = FractalRecord{};
        pendingFractals.clear();
    }
    std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
    framesOutstanding = outstandingFrames;
}

}  // namespace testsupport
