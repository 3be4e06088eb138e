// The system semaphore: tokens given are tokens taken, and no taker sleeps
// while a token is free, with more threads than processors passing tokens
// on in ones and in batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/semaphore.h"
#include "support/wait_for_state.h"

namespace {

// Frees every thread still asleep after a stall was reported, so the test
// ends and the next one runs.
constexpr std::ptrdiff_t rescueTokens = 1 << 20;

int manyThreads()
{
    return static_cast<int>(std::max(4u, std::thread::hardware_concurrency())) * 3;
}

}  // namespace

TEST(Semaphore, CountsTheTokensGivenAndTaken)
{
    const struct {
        unsigned initial;
        std::vector<std::ptrdiff_t> releases;
        int free;
    } cases[] = {
        {0, {}, 0}, {2, {}, 2}, {0, {1}, 1}, {0, {5}, 5}, {1, {0, -3, 2}, 3}, {0, {1, 1, 4}, 6},
    };
    for (const auto& c : cases) {
        platform::Semaphore s(c.initial);
        for (std::ptrdiff_t n : c.releases)
            s.release(n);
        int taken = 0;
        while (s.try_acquire())
            ++taken;
        EXPECT_EQ(taken, c.free) << "initial " << c.initial;
        s.release();
        s.acquire();  // the one token given: returns at once
        EXPECT_FALSE(s.try_acquire());
    }
}

// Takers sleeping in acquire and takers polling try_acquire share the
// tokens that givers hand out one at a time and in batches; every taker
// gets its quota only if no token is ever stranded beside a sleeper.
TEST(Semaphore, ManyTakersAndGiversNeverStrandAToken)
{
    const int takers = manyThreads();
    const int givers = manyThreads() / 2;
    const int quota = 10000;
    const std::int64_t total = std::int64_t(takers) * quota;
    platform::Semaphore tokens;
    std::atomic<std::int64_t> taken{0}, given{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < takers; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < quota; ++i) {
                if (t % 4 == 3) {
                    while (!tokens.try_acquire())
                        std::this_thread::yield();
                } else {
                    tokens.acquire();
                }
                ++taken;
            }
        });
    for (int g = 0; g < givers; ++g)
        threads.emplace_back([&, g] {
            // Batches of 1, then 2, 3 ... up to 7, drawn from the shared total.
            for (std::int64_t batch = 1 + g % 7;; batch = batch % 7 + 1) {
                const std::int64_t before = given.fetch_add(batch);
                if (before >= total)
                    return;
                tokens.release(static_cast<std::ptrdiff_t>(std::min(batch, total - before)));
                if (batch == 1)
                    std::this_thread::yield();
            }
        });

    const bool finished = waitForState([&] { return taken.load() == total; });
    EXPECT_TRUE(finished) << taken.load() << " of " << total << " tokens taken: a taker stalled";
    if (!finished)
        tokens.release(rescueTokens);
    for (auto& t : threads)
        t.join();
    if (finished) {
        EXPECT_FALSE(tokens.try_acquire()) << "a token was left over";
    }
}

// The hand-off of a worker pool: a caller starts a round with 1 or n
// tokens and sleeps until as many are reported done; each token is passed
// on by several takers, each of which puts it straight back, before one
// keeps it and reports. A token put back while its next taker is between
// looking at the count and falling asleep must still wake that taker.
TEST(Semaphore, TokensPassedOnWhileOthersFallAsleepAlwaysArrive)
{
    const int workers = manyThreads();
    const int rounds = 5000;
    constexpr int passesPerToken = 3;
    platform::Semaphore start, done;
    std::atomic<int> passes{0}, roundsDone{0};
    std::atomic<bool> stop{false};

    std::vector<std::thread> pool;
    for (int w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (;;) {
                start.acquire();
                if (stop)
                    return;
                if (passes.fetch_add(1) % (passesPerToken + 1) != passesPerToken) {
                    start.release();  // passed on, like a worker left out of a frame
                    continue;
                }
                done.release();
            }
        });
    std::thread caller([&] {
        for (int r = 0; r < rounds && !stop; ++r) {
            const int n = r % 2 == 0 ? 1 : 1 + r % workers;
            start.release(n);
            for (int i = 0; i < n; ++i)
                done.acquire();
            ++roundsDone;
        }
    });

    const bool finished = waitForState([&] { return roundsDone.load() == rounds; });
    EXPECT_TRUE(finished) << "stalled after " << roundsDone.load() << " of " << rounds
                          << " rounds";
    stop = true;
    if (!finished)
        done.release(rescueTokens);
    caller.join();
    start.release(static_cast<std::ptrdiff_t>(workers));
    for (auto& t : pool)
        t.join();
}
