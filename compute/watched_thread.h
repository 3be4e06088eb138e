// A thread whose end can be awaited with a time limit, and the limit the
// program keeps to when it closes: a kernel running on an OpenCL device
// cannot be interrupted, so nothing waits for one without end.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <thread>

// How long the program waits, once it is closing, for compute work to end.
constexpr std::chrono::milliseconds computeThreadsStopLimit{2000};

// A thread still running when its object goes away is left to run on, to
// its end or to the end of the process; it touches nothing of the object.
class WatchedThread {
public:
    explicit WatchedThread(std::function<void()> body);
    ~WatchedThread();
    WatchedThread(const WatchedThread&) = delete;
    WatchedThread& operator=(const WatchedThread&) = delete;

    // Waits until the thread's body has returned or `deadline` has passed.
    // Returns whether the body returned.
    bool waitUntil(std::chrono::steady_clock::time_point deadline);
    void join();

private:
    std::future<void> done;  // ready once the body has returned
    std::thread thread;
};
