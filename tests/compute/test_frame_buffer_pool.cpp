// The frame-buffer pool: its starting buffers and the queue operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "app/state.h"
#include "compute/frame_buffer_pool.h"

namespace {

// Other tests circulate the program's buffers, so only their number and
// identity are checked there (each taken out and put back in its order);
// a pool built the same way shows the zeros.
TEST(FrameBufferPool, StartsWithEightDistinctZeroedFreeBuffers)
{
    EXPECT_EQ(framePool.FreeCount() + framePool.FinishedCount(), 8u);
    std::vector<IterationBuffer> free;
    std::vector<std::pair<IterationBuffer, PlaneRect>> finished;
    while (IterationBuffer b = framePool.TakeFree())
        free.push_back(std::move(b));
    PlaneRect rect;
    while (IterationBuffer b = framePool.TakeFinished(&rect))
        finished.emplace_back(std::move(b), rect);
    std::set<const std::uint16_t*> distinct;
    for (const auto& b : free)
        distinct.insert(b.get());
    for (const auto& f : finished)
        distinct.insert(f.first.get());
    EXPECT_EQ(distinct.size(), 8u);
    for (auto& b : free)
        framePool.ReturnFree(std::move(b));
    for (auto& f : finished)
        framePool.PutFinished(std::move(f.first), f.second);

    const std::size_t pixels = imageWidth * imageHeight;
    FrameBufferPool pool(framePoolSize, pixels);
    EXPECT_EQ(pool.FreeCount(), 8u);
    EXPECT_EQ(pool.FinishedCount(), 0u);
    while (IterationBuffer b = pool.TakeFree()) {
        const std::uint16_t* p = b.get();
        EXPECT_TRUE(std::all_of(p, p + pixels, [](std::uint16_t v) { return v == 0; }));
    }
}

// The program's pool may hold frames other tests finished: they are set
// aside while nothing is finished, and put back in their order.
TEST(FrameBufferPool, PopFinishedBufferIsNullWhileNothingIsFinished)
{
    std::vector<std::pair<IterationBuffer, PlaneRect>> setAside;
    PlaneRect rect;
    while (IterationBuffer b = framePool.TakeFinished(&rect))
        setAside.emplace_back(std::move(b), rect);
    EXPECT_EQ(popFinishedBuffer(), nullptr);
    for (auto& f : setAside)
        framePool.PutFinished(std::move(f.first), f.second);
}

TEST(FrameBufferPool, BuffersCirculateOldestFirstWithoutAllocation)
{
    FrameBufferPool pool(3, 16);
    IterationBuffer first = pool.TakeFree();
    IterationBuffer second = pool.TakeFree();
    const std::uint16_t* a = first.get();
    const std::uint16_t* b = second.get();
    // Each frame keeps the plane rectangle it shows.
    pool.PutFinished(std::move(first), {-2, 1, -1.5L, 1.5L});
    pool.PutFinished(std::move(second), {-1, 0, -0.5L, 0.5L});
    EXPECT_EQ(pool.FreeCount(), 1u);
    EXPECT_EQ(pool.FinishedCount(), 2u);

    PlaneRect rect;
    IterationBuffer shown = pool.TakeFinished(&rect);
    EXPECT_EQ(shown.get(), a);
    EXPECT_EQ(rect.xMin, -2);
    pool.ReturnFree(std::move(shown));
    EXPECT_EQ(pool.TakeFinished(&rect).get(), b);  // dropped here: its holder owns it
    EXPECT_EQ(rect.xMin, -1);
    EXPECT_EQ(rect.yMax, 0.5L);
    EXPECT_EQ(pool.TakeFinished(&rect), nullptr);
    EXPECT_EQ(rect.xMin, -1) << "no frame, no rectangle";

    // The buffer given back waits behind the one never taken.
    const IterationBuffer third = pool.TakeFree();
    EXPECT_NE(third.get(), a);
    EXPECT_NE(third.get(), b);
    EXPECT_EQ(pool.TakeFree().get(), a);
    EXPECT_EQ(pool.TakeFree(), nullptr);
}

}  // namespace
