// The fractal set and what is shown: applying a record to the view,
// queuing it for the compute dispatcher, the built-in catalogue and
// stepping through the list. Everything here runs on the main thread.
//
// Locks: fractalListMutex first; pendingMutex or framesOutstandingMutex may
// be taken while it is held, never the reverse, and never both at once.
// Callers may already hold fractalListMutex (it is recursive). The frame
// lock (computeFrameMutex) is only ever tried, never waited for, here.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "compute/fractal_record.h"

// Copies the record into the view parameters, switches to its palette when
// paletteAutoSwitch is set, writes its description line to the console and
// names it in the window title (when mainWindow exists).
void applyFractal(const FractalRecord& record);
// As above, writing the description line to `console`.
void applyFractal(const FractalRecord& record, std::ostream& console);

// Makes the record the live record and appends it to the pending queue,
// under pendingMutex.
void queueFractal(const FractalRecord& record);

// A record the user chose (queued just before) is drawn at its own bounds:
// an animated zoom that still runs, or is about to start, ends without its
// remaining steps (cycling goes on from the chosen record), and the frames
// its steps asked for that the dispatcher has not begun are dropped.
void endZoomForChosenRecord();

// Drops the frames asked for that the dispatcher has not begun, beyond one
// for each queued record and one for a frame in progress: what a stopped
// animation asked for and no longer needs.
void dropFramesBeyondQueue();

// Moves nextFractalId above every id of `records` (never past the largest
// int), so that a catalogue record added later starts a family of its own.
void keepIdsAbove(const std::vector<FractalRecord>& records);

// Creates the catalogue record of `type` (an unknown type, or 1, gives the
// Julia record with the preset of `key`), gives it the next id, applies it,
// appends it to fractalList, makes it current and queues it. Adds one to
// framesOutstanding; ends a running zoom.
void addBuiltInFractal(int type, int key);

// Moves currentFractal by `direction` (-1 or +1; 0 stays) and queues the
// record, applying it first when `apply` is set or the direction is 0.
// `apply` marks the user's choice, which also ends a running zoom. Always
// adds one to framesOutstanding, and unregisters the scroll callback until
// the frame drawing registers it again on its next pass, so the wheel
// steps at most once per pass. Returns true when a record was queued;
// false when the index could not move, the direction is not -1, 0 or +1,
// or the list has no current record.
bool stepFractal(int direction, bool apply);

// Whether stepFractal(direction, ...) would move the index: -1 with a record
// before the current one, +1 with one after it.
bool canStepFractal(int direction);

// True when currentFractal indexes a record of fractalList. A file that
// yields no record leaves the list empty. Hold fractalListMutex.
bool hasCurrentFractal();

// "%Lf" of `value`, however long the text gets (near the top of the range
// it is thousands of digits).
std::string formatLongDouble(long double value);

// The console line that applyFractal writes, "\r\n" included.
std::string describeFractal(const FractalRecord& record);

// titleBase, a blank and the record's name, its bytes that are not UTF-8
// shown as U+FFFD.
std::string fractalWindowTitle(const FractalRecord& record);
