/*
 * Keeps, under one mutex, the set of texture indices OpenGL is drawing from; endDraw wakes all
 * waiters, and each rechecks its own index.
 */
#include "compute/shared_texture_reads.h"

void SharedTextureReads::beginDraw(std::size_t index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    drawing_.insert(index);
}

void SharedTextureReads::endDraw(std::size_t index)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        drawing_.erase(index);
    }
    // The notification comes after the lock is released. All waiters are woken because they may be
    // waiting on different indices.
    finished_.notify_all();
}

void SharedTextureReads::waitUntilNoLongerRead(std::size_t index)
{
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return drawing_.count(index) == 0; });
}

bool SharedTextureReads::drawing(std::size_t index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return drawing_.count(index) != 0;
}
