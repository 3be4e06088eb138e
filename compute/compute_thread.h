// The compute dispatcher thread and its hand-off. A request for a pass is
// a flag set under computeWakeMutex, so one made while the dispatcher is
// busy is kept and served as soon as it is free; requests made meanwhile
// count as one. The stop is set under the same lock, so it is never missed
// either. The lock is held only around the wait.
#pragma once

// Body of the dispatcher thread: one frame step per request. Ends when it
// sees stopCompute, after the frame in progress.
void computeThread();

// Asks the dispatcher for one pass. Any thread.
void wakeDispatcher();

// Sets stopCompute and wakes the dispatcher, once. Any thread.
void stopDispatcher();
