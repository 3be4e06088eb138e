// Stopping the compute dispatcher and the OpenCL thread at the end of the
// program, with a time limit: a kernel running on an OpenCL device cannot be
// interrupted, so shut-down does not wait for it without end.
#pragma once

#include <chrono>

#include "compute/watched_thread.h"

// Shut-down of the two compute threads: sets the stop flags, wakes both, and
// waits for both to end, at most `limit` in all. Returns true when both
// ended (they are then joined), false when one is still busy.
bool stopComputeThreads(WatchedThread& dispatcher, WatchedThread& builder,
                        std::chrono::milliseconds limit = computeThreadsStopLimit);
