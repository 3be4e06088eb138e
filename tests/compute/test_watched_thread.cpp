// A thread whose end can be awaited with a time limit, and that may outlive
// its object.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "compute/watched_thread.h"
#include "support/wait_for_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// The object goes first; the thread then ends and must touch nothing of it
// (AddressSanitizer reports any write into the freed object). The body's
// state is released only after the thread has finished with everything it
// holds, so the test waits for that.
TEST(WatchedThread, ObjectDestroyedBeforeItsThreadEnds)
{
    auto release = std::make_shared<Signal>();
    std::optional<WatchedThread> watched;
    watched.emplace([release] { release->wait(); });
    EXPECT_FALSE(watched->waitUntil(Clock::now() + std::chrono::milliseconds(20)));
    watched.reset();
    release->raise();
    EXPECT_TRUE(waitForState([&] { return release.use_count() == 1; }));
}

TEST(WatchedThread, WaitsUntilTheBodyReturnsOrTheDeadline)
{
    Signal release;
    WatchedThread watched([&] { release.wait(); });
    EXPECT_FALSE(watched.waitUntil(Clock::now() + std::chrono::milliseconds(30)));
    release.raise();
    EXPECT_TRUE(watched.waitUntil(Clock::now() + stateWaitLimit));
    watched.join();
}

}  // namespace
