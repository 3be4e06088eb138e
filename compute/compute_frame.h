// The frame step: computes the next requested frame on the CPU pool or the
// OpenCL device and hands it to the display. Runs under computeFrameMutex,
// on the dispatcher thread or, in synchronous mode, on a thread of its own
// while the main thread waits for it (synchronous_frame.h).
#pragma once
#include <cstdint>
#include <string>

// Whether a frame would be computed now: `open` when one is requested and
// everything it needs is ready, `stop` when the compute side is stopping.
// Only a buffer to compute into is not looked at.
enum class FrameGate { closed, stop, open };
FrameGate frameGate(bool interop);

// `interop` names the display path the caller serves (true: shared
// textures). Returns true only when it found stopCompute set. A CPU frame
// that the pool did not finish (abandoned as the program closes, or given
// up by a failing worker) is neither shown, timed, reported nor counted:
// its buffer goes back to the free queue and a record it took from the
// queue goes back to the queue's front, so a later wake-up computes it.
// A finished frame takes one request, unless cancelFrameRequests ran while
// it was computed: the requests made after the cancel are all still owed.
bool computeFrame(bool interop);

// Adds a computed frame's time to benchmarkTime when a benchmark runs and
// asked for the frame (benchmarkFramesDue), taking one of its frames.
void countBenchmarkFrame(std::int64_t nanoseconds);

// "Frame time " and the seconds in the output stream's default format.
std::string frameTimeText(std::int64_t nanoseconds);
