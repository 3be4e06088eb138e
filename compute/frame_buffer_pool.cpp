/*
 * Moves a fixed set of owned buffers between two queues, each operation under one mutex. TakeFree
 * hands out the oldest free buffer, PutFinished queues a computed frame with its rectangle, and
 * TakeFinished gives the oldest one to the display. ReturnFree puts the buffer back on the free
 * queue. The two free functions forward to the global framePool.
 */
#include "compute/frame_buffer_pool.h"

#include <utility>

namespace {

// The caller holds the pool's lock; an empty queue gives a null buffer, so a full ring of taken
// buffers is not an error.
IterationBuffer takeOldest(std::deque<IterationBuffer>& queue)
{
    if (queue.empty())
        return nullptr;
    IterationBuffer buffer = std::move(queue.front());
    queue.pop_front();
    return buffer;
}

}  // namespace

FrameBufferPool::FrameBufferPool(std::size_t count, std::size_t pixels)
{
    for (std::size_t i = 0; i < count; ++i)
        free.push_back(std::make_unique<std::uint16_t[]>(pixels));  // zero-filled
}

// Only buffers still on a queue are freed here; a buffer held by a caller belongs to that caller.
FrameBufferPool::~FrameBufferPool()
{
    free.clear();
    finished.clear();
}

IterationBuffer FrameBufferPool::TakeFree()
{
    std::lock_guard<std::mutex> lock(mutex);
    return takeOldest(free);
}

void FrameBufferPool::PutFinished(IterationBuffer buffer, const PlaneRect& rect)
{
    std::lock_guard<std::mutex> lock(mutex);
    finished.push_back({std::move(buffer), rect});
}

IterationBuffer FrameBufferPool::TakeFinished(PlaneRect* rect)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (finished.empty())
        return nullptr;
    FinishedFrame frame = std::move(finished.front());
    finished.pop_front();
    // The rectangle is optional, so a caller that only needs the pixels passes null.
    if (rect)
        *rect = frame.rect;
    return std::move(frame.buffer);
}

void FrameBufferPool::ReturnFree(IterationBuffer buffer)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Appended at the back and taken from the front, so free buffers are reused in the order they
    // came back.
    free.push_back(std::move(buffer));
}

// A snapshot only: another thread may change the count as soon as the lock is released.
std::size_t FrameBufferPool::FreeCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return free.size();
}

std::size_t FrameBufferPool::FinishedCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return finished.size();
}

IterationBuffer popFinishedBuffer(PlaneRect* rect)
{
    return framePool.TakeFinished(rect);
}

void returnFreeBuffer(IterationBuffer buffer)
{
    framePool.ReturnFree(std::move(buffer));
}
