// Time stamps for the widgets' timers (message expiry, caret blinking).
#pragma once

#include <chrono>
#include <cstdint>

// Nanoseconds of the steady clock. Steady, not wall-clock time: setting the
// system clock back must not stall a timer or keep stale lines on screen.
inline std::int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
