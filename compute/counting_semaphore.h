// A counting semaphore on a mutex and a condition variable, for the worker
// pool's start and done signals and the OpenCL thread's build requests.
//
// The standard library's semaphore on this system waits on the counter value
// it read before its last try; a token released in between can leave the
// waiter asleep with the token free, and since a release onto a non-zero
// counter wakes nobody, every later release is lost too. The pool sleeps on
// its start semaphore between frames, so that would hang a frame for good.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>

class CountingSemaphore {
public:
    explicit CountingSemaphore(std::ptrdiff_t initial = 0) : count(initial) {}
    CountingSemaphore(const CountingSemaphore&) = delete;
    CountingSemaphore& operator=(const CountingSemaphore&) = delete;

    // Adds `n` tokens and wakes as many waiters as can take one.
    void release(std::ptrdiff_t n = 1)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            count += n;
        }
        if (n == 1)
            available.notify_one();
        else
            available.notify_all();
    }

    // Waits for a token and takes it.
    void acquire()
    {
        std::unique_lock<std::mutex> lock(mutex);
        available.wait(lock, [this] { return count > 0; });
        --count;
    }

    // Takes a token when one is free; never waits.
    bool try_acquire()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (count == 0)
            return false;
        --count;
        return true;
    }

private:
    std::mutex mutex;
    std::condition_variable available;
    std::ptrdiff_t count;  // guarded by mutex
};
