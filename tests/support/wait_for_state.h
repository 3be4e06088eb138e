// Waiting for a state another thread brings about: a limit generous enough
// for a machine under heavy load, and a signal one thread raises for others.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Long enough that only a hang reaches it.
constexpr std::chrono::seconds stateWaitLimit{120};

// Polls `done` until it holds or the limit has passed; returns whether it
// holds.
template <typename F>
bool waitForState(F done, std::chrono::steady_clock::duration limit = stateWaitLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Raised once by one thread, awaited by any.
class Signal {
public:
    void raise()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            raised = true;
        }
        changed.notify_all();
    }
    bool isRaised()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return raised;
    }
    // Returns whether it was raised within the limit.
    bool wait(std::chrono::steady_clock::duration limit = stateWaitLimit)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [&] { return raised; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool raised = false;
};
