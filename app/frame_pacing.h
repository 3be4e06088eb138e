// The pace of the frame loop: no more steps a second than the display
// refreshes. Where the display paces buffer swaps (swap interval 1) a pass
// that draws already takes a whole refresh and seldom waits here; a pass
// that draws nothing, or any pass on a display that does not pace swaps (a
// virtual X server), waits for input until the next step is due.
#pragma once
#include <chrono>

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // Refresh rate in passes a second; 0 or less (unknown) means 60.
    explicit FramePacer(int refreshRate);

    // When the pass after the one that started at `passStart` is due. Passes
    // keep to a steady beat; one that ran late starts the beat again
    // instead of letting the next ones catch up in a burst.
    Clock::time_point nextPass(Clock::time_point passStart);

    Clock::duration period() const { return period_; }

private:
    Clock::duration period_;
    Clock::time_point due_{};
};

// Handles the input events that are waiting, or waits for some until `due`
// and handles those: returns as soon as any arrived.
void waitForEventsUntil(FramePacer::Clock::time_point due);

// The refresh rate of the primary monitor's video mode, or 0 when GLFW
// reports none.
int displayRefreshRate();
