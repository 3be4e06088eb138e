#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "compute/counting_semaphore.h"

TEST(CountingSemaphore, EachTokenIsTakenOnceAndTryAcquireNeverWaits)
{
    CountingSemaphore s(1);
    s.release(2);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(s.try_acquire()) << i;
    EXPECT_FALSE(s.try_acquire());
    s.release();
    s.acquire();
    EXPECT_FALSE(s.try_acquire());
}

// The pool's pattern: many workers asleep on one semaphore, batches of tokens
// released onto it, the caller waiting until every token was taken. A wake-up
// lost with a token free leaves the caller waiting for good, and the test
// program's time limit fails it.
TEST(CountingSemaphore, ManySleepersTakeEveryBatchOfTokens)
{
    constexpr int sleepers = 32;
    CountingSemaphore start, taken;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < sleepers; ++i)
        threads.emplace_back([&] {
            for (;;) {
                start.acquire();
                if (stop)
                    return;
                taken.release();
            }
        });
    std::mt19937 random(7);
    for (int round = 0; round < 5000; ++round) {
        const int batch = 1 + int(random() % sleepers);
        start.release(batch);
        for (int i = 0; i < batch; ++i)
            taken.acquire();
    }
    EXPECT_FALSE(taken.try_acquire());
    stop = true;
    start.release(sleepers);
    for (auto& t : threads)
        t.join();
}
