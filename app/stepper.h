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
// waits until every requested frame has been computed and counted, so each
// step's frame is timed before the next step, and the report comes after
// the last record's frame.
bool runStepperIfDue();

// Ends a running benchmark without its report ("Cycle" chosen during it):
// the sum is dropped, synchronous mode and the sharing settings are restored
// as at the benchmark's end, and stepping stops. Nothing when none runs.
void stopBenchmark();

// One stepper pass: zoom start and step, or a cycling step (with the zoom
// between records of one family), by the animation state.
void stepperPass();

// "Total rendering time " + seconds in the stream's default format + " s".
std::string benchmarkTotalText(std::int64_t nanoseconds);
