#include "compute/watched_thread.h"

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

bool WatchedThread::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    return done.wait_until(deadline) == std::future_status::ready;
}

void WatchedThread::join()
{
    if (thread.joinable())
        thread.join();
}
