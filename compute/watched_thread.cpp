#include "compute/watched_thread.h"

#include <algorithm>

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
