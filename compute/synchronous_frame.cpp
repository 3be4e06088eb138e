#include "compute/synchronous_frame.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "compute/compute_frame.h"
#include "compute/compute_state.h"
#include "compute/cpu_threads.h"
#include "compute/watched_thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// Short enough that a close request is seen at once, long enough that the
// wait costs nothing.
constexpr std::chrono::milliseconds waitSlice{10};

// A frame that outlived the close, never joined: the program then ends
// without destroying what the frame uses.
std::unique_ptr<WatchedThread> leftBehind;

}  // namespace

bool computeFrameWatched(bool interop)
{
    // No thread for a frame that would not start: a still window passes
    // here many times a second.
    const FrameGate gate = frameGate(interop);
    if (gate != FrameGate::open)
        return gate == FrameGate::stop;
    auto result = std::make_shared<std::atomic<bool>>(false);
    auto frame = std::make_unique<WatchedThread>([interop, result] { *result = computeFrame(interop); });
    std::optional<Clock::time_point> closing;
    for (;;) {
        if (frame->waitUntil(Clock::now() + waitSlice)) {
            frame->join();
            return *result;
        }
        if (!closing) {
            synchronousFrameWatch();
            if (quitRequested) {
                closing = Clock::now();
                if (cpuThreads)
                    cpuThreads->AbandonFrames();
            }
        } else if (Clock::now() - *closing >= computeThreadsStopLimit) {
            leftBehind = std::move(frame);
            return false;
        }
    }
}

bool synchronousFrameLeftRunning()
{
    return leftBehind != nullptr;
}
