// Test support: empties the fractal set, the compute queue and the live
// record, and sets the count of outstanding frames, so each test starts
// from a known program state; puts the view on a record, or back to the
// empty view the program starts with.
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

// The view standing on `record`, as once the record has been drawn.
inline void showView(const FractalRecord& record)
{
    viewXMin = record.xMin;
    viewXMax = record.xMax;
    viewYMin = record.yMin;
    viewYMax = record.yMax;
}

inline void clearView()
{
    viewXMin = viewXMax = viewYMin = viewYMax = 0;
}

}  // namespace testsupport
