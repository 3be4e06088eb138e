#include "compute/watched_thread.h"

#include <algorithm>
#include <memory>

WatchedThread::WatchedThread(std::function<void()> body)
{
    // The thread owns its share of the promise: it may outlive this object.
    auto ended = std::make_shared<std::promise<void>>();
    done = ended->get_future();
    thread = std::thread([ended, body = std::move(body)] {
        body();
        ended->set_value();
    });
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
