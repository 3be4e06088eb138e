// The frame-buffer pool: its starting buffers and the queue operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

#include "app/state.h"
#include "compute/frame_buffer_pool.h"

namespace {

// Other tests circulate the program's buffers, so only their number and
// identity are checked there; a pool built the same way shows the zeros.
TEST(FrameBufferPool, StartsWithEightDistinctZeroedFreeBuffers)
{
    {
        std::lock_guard<std::mutex> lock(framePool.mutex);
        EXPECT_EQ(framePool.free.size() + framePool.finished.size(), 8u);
        std::set<const std::uint16_t*> distinct;
        for (const auto& buffer : framePool.free)
            distinct.insert(buffer.get());
        for (const auto& frame : framePool.finished)
            distinct.insert(frame.buffer.get());
        EXPECT_EQ(distinct.size(), 8u);
        EXPECT_EQ(distinct.count(nullptr), 0u);
    }

    const std::size_t pixels = imageWidth * imageHeight;
    FrameBufferPool pool(framePoolSize, pixels);
    ASSERT_EQ(pool.free.size(), 8u);
    EXPECT_TRUE(pool.finished.empty());
    for (const auto& buffer : pool.free) {
        const std::uint16_t* p = buffer.get();
        EXPECT_TRUE(std::all_of(p, p + pixels, [](std::uint16_t v) { return v == 0; }));
    }
}

// The program's pool may hold frames other tests finished: they are set
// aside while nothing is finished, and put back.
TEST(FrameBufferPool, PopFinishedBufferIsNullWhileNothingIsFinished)
{
    std::deque<FinishedFrame> setAside;
    {
        std::lock_guard<std::mutex> lock(framePool.mutex);
        setAside.swap(framePool.finished);
    }
    EXPECT_EQ(popFinishedBuffer(), nullptr);
    std::lock_guard<std::mutex> lock(framePool.mutex);
    framePool.finished.swap(setAside);
}

TEST(FrameBufferPool, BuffersCirculateOldestFirstWithoutAllocation)
{
    FrameBufferPool pool(3, 16);
    const std::uint16_t* a = pool.free[0].get();
    const std::uint16_t* b = pool.free[1].get();

    IterationBuffer first = pool.TakeFree();
    IterationBuffer second = pool.TakeFree();
    EXPECT_EQ(first.get(), a);
    EXPECT_EQ(second.get(), b);
    // Each frame keeps the plane rectangle it shows.
    pool.PutFinished(std::move(first), {-2, 1, -1.5L, 1.5L});
    pool.PutFinished(std::move(second), {-1, 0, -0.5L, 0.5L});
    EXPECT_EQ(pool.free.size(), 1u);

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
    EXPECT_EQ(pool.free.back().get(), a);

    pool.TakeFree();
    pool.TakeFree();
    EXPECT_EQ(pool.TakeFree(), nullptr);
}

}  // namespace
