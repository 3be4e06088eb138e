// The animation stepper of the frame loop: the animated zoom onto a dragged
// rectangle, cycling through the fractal set, and the benchmark pass that
// cycles once forward and reports the total compute time. Main thread only.
#pragma once
#include <cstdint>
#include <string>

constexpr int zoomStepCount = 20;
// The stepper waits while more frames than this are outstanding.
constexpr int maxFramesOutstandingForStep = 3;

// Runs one stepper pass when an animation is active and the compute side is
// not too far behind; returns whether it ran. During a benchmark a pass
// waits until every requested frame has been computed, so each step's frame
// is timed before the next step and the report comes after the last
// record's frame; only the frame each pass asks for counts into the total.
// The first pass of a benchmark drops what was asked for before it and
// queues record 0 (or finishes a stopped zoom onto it).
bool runStepperIfDue();

// Ends a running benchmark without its report ("Cycle" chosen during it):
// the sum is dropped, synchronous mode and the sharing settings are restored
// as at the benchmark's end, and stepping stops. Nothing when none runs.
void stopBenchmark();

// One stepper pass: zoom start and step, or a cycling step, by the
// animation state. A cycling step onto the next record of the same zoom
// family (equal ids) animates from the bounds on screen to the record's
// over 20 passes and computes the record once, at the end; a step onto any
// other record jumps and queues it once. A set of one record has nothing to
// step to: cycling it computes nothing.
void stepperPass();

// "Total rendering time " + seconds in the stream's default format + " s".
std::string benchmarkTotalText(std::int64_t nanoseconds);
