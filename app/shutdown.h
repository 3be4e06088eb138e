// Stopping the compute dispatcher and the OpenCL thread at the end of the
// program, with a time limit: a kernel running on an OpenCL device cannot be
// interrupted, so shut-down does not wait for it without end.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <thread>

// How long shut-down waits for the compute threads to end.
constexpr std::chrono::milliseconds computeThreadsStopLimit{2000};

// A thread whose end can be awaited with a time limit. A thread still
// running when its object goes away is left to the end of the process.
class WatchedThread {
public:
    explicit WatchedThread(std::function<void()> body);
    ~WatchedThread();
    WatchedThread(const WatchedThread&) = delete;
    WatchedThread& operator=(const WatchedThread&) = delete;

    // Waits until the thread's body has returned or `deadline` has passed,
    // calling `poke` (when given) every few milliseconds meanwhile. Returns
    // whether the body returned.
    bool waitUntil(std::chrono::steady_clock::time_point deadline,
                   const std::function<void()>& poke = {});
    void join();

private:
    std::promise<void> ended;
    std::future<void> done;
    std::thread thread;
};

// Shut-down of the two compute threads: sets the stop flags, wakes both, and
// waits for both to end, at most `limit` in all. Returns true when both
// ended (they are then joined), false when one is still busy.
bool stopComputeThreads(WatchedThread& dispatcher, WatchedThread& builder,
                        std::chrono::milliseconds limit = computeThreadsStopLimit);
