/*
 * Raises the stop flag, wakes the dispatcher and the OpenCL thread, and waits on both against one
 * deadline, so the second wait gets only what the first leaves of `limit`.
 */
#include "app/shutdown.h"

#include "app/state.h"
#include "compute/compute_thread.h"

bool stopComputeThreads(WatchedThread& dispatcher, WatchedThread& builder,
                        std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    quitRequested = true;
    stopDispatcher();
    buildSemaphore.release();
    const bool ended = dispatcher.waitUntil(deadline) && builder.waitUntil(deadline);
    if (!ended)
        return false;
    dispatcher.join();
    builder.join();
    return true;
}
