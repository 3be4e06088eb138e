// The frame buffers that pass between the compute dispatcher and the
// display. A fixed set of buffers circulates: free -> computed into ->
// finished -> copied out by the display -> free. Nothing allocates a buffer
// after construction.
#pragma once
#include <cstddef>
#include <deque>
#include <mutex>

#include "compute/iteration_buffer.h"
#include "compute/shown_frame_rect.h"

// A computed frame and the plane rectangle it shows.
struct FinishedFrame {
    IterationBuffer buffer;
    PlaneRect rect;
};

class FrameBufferPool {
public:
    // `count` buffers of `pixels` zeroed values, all on the free queue.
    FrameBufferPool(std::size_t count, std::size_t pixels);
    ~FrameBufferPool();

    FrameBufferPool(const FrameBufferPool&) = delete;
    FrameBufferPool& operator=(const FrameBufferPool&) = delete;

    // Each takes the pool's lock for its one queue operation. The Take
    // functions return a null buffer when the queue is empty. A finished
    // frame goes with the plane rectangle it shows.
    IterationBuffer TakeFree();
    void PutFinished(IterationBuffer buffer, const PlaneRect& rect = {});
    IterationBuffer TakeFinished(PlaneRect* rect = nullptr);
    void ReturnFree(IterationBuffer buffer);

    // How many buffers wait on each queue.
    std::size_t FreeCount() const;
    std::size_t FinishedCount() const;

private:
    // Both queues are guarded by `mutex`.
    std::deque<FinishedFrame> finished;  // computed frames, oldest first
    std::deque<IterationBuffer> free;    // ready to receive a frame
    mutable std::mutex mutex;
};

// The program's pool: framePoolSize buffers of one image each; its own mutex.
constexpr std::size_t framePoolSize = 8;
extern FrameBufferPool framePool;

// The oldest finished frame of framePool and, into `rect` when given, the
// plane rectangle it shows; a null buffer when none waits.
IterationBuffer popFinishedBuffer(PlaneRect* rect = nullptr);

// Gives a buffer the display has copied out back to framePool's free queue.
void returnFreeBuffer(IterationBuffer buffer);
