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
// not too far behind; returns whether it ran. A benchmark runs its own
// pass over the set as it was at the start: it begins once no frame or
// kernel build is in progress (the window lives meanwhile), drops what was
// asked for before it, including an earlier animation's remaining steps,
// and then computes each record of the set in order, whatever the user
// shows meanwhile; each pass waits until the frame it asked for has been
// computed and timed, and only those frames count into the total. A set
// replaced during the run ends it without a total.
bool runStepperIfDue();

// Ends a running benchmark without its report ("Cycle" chosen during it):
// the sum is dropped, synchronous mode and the sharing settings are restored
// as at the benchmark's end, the menus show them, and stepping stops.
// Nothing when none runs.
void stopBenchmark();

// An animation stopped partway with no new zoom to follow (cycling
// switched off, a click that encloses no area): a zoom still running ends
// without its steps, and when the view is not on the current record, the
// steps' frames not begun are dropped and the record is applied and queued.
// Returns whether it queued; the caller asks for its frame.
bool settleOnCurrentRecord();

// One stepper pass: zoom start and step, or a cycling step, by the
// animation state. A cycling step onto the next record of the same zoom
// family (equal ids) animates from the bounds on screen to the record's
// over 20 passes and computes the record once, at the end; a step onto any
// other record jumps and queues it once. A set of one record has nothing to
// step to: cycling it computes nothing. Not for a benchmark's passes.
void stepperPass();

// "Total rendering time " + seconds in the stream's default format + " s".
std::string benchmarkTotalText(std::int64_t nanoseconds);
