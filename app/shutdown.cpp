#include "app/shutdown.h"

#include <algorithm>

#include "app/state.h"

WatchedThread::WatchedThread(std::function<void()> body)
    : done(ended.get_future()), thread([this, body = std::move(body)] {
          body();
          ended.set_value();
      })
{
}

WatchedThread::~WatchedThread()
{
    if (thread.joinable())
        thread.detach();
}

bool WatchedThread::waitUntil(std::chrono::steady_clock::time_point deadline,
                              const std::function<void()>& poke)
{
    for (;;) {
        if (poke)
            poke();
        const auto next = std::min(deadline, std::chrono::steady_clock::now() +
                                                 std::chrono::milliseconds(10));
        if (done.wait_until(next) == std::future_status::ready)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

void WatchedThread::join()
{
    if (thread.joinable())
        thread.join();
}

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
