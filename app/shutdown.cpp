#include "app/shutdown.h"

#include "app/state.h"

bool stopComputeThreads(WatchedThread& dispatcher, WatchedThread& builder,
                        std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    quitRequested = true;
    stopCompute = true;
    buildSemaphore.release();
    // The dispatcher holds computeWakeMutex through a whole frame, so the
    // stop is not set under it; a wake-up sent just before the dispatcher
    // starts to wait would be lost, so it is repeated until the thread ends.
    const bool ended = dispatcher.waitUntil(deadline, [] { computeWake.notify_one(); }) &&
                       builder.waitUntil(deadline);
    if (!ended)
        return false;
    dispatcher.join();
    builder.join();
    return true;
}
