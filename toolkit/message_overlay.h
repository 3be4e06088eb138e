// On-screen message panels: a timed list of one-line texts drawn over the
// image from a fixed origin in the widget space. Any thread may add a line;
// the main thread expires them on every pass of the frame loop and draws
// them whenever a frame is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "toolkit/steady_clock.h"

class CMessageOverlay {
public:
    // Nanoseconds of a clock that never goes backwards.
    using Clock = std::int64_t (*)();

    // Origin (x, y) of the first line's baseline in the widget space, lines
    // dropped once more whole seconds than `timeout` have passed on `clock`,
    // which stamps and expires them.
    CMessageOverlay(float x, float y, float timeout, Clock clock = steadyNanoseconds);

    CMessageOverlay(const CMessageOverlay&) = delete;
    CMessageOverlay& operator=(const CMessageOverlay&) = delete;

    // Any thread: appends a line stamped with the current time.
    void AddMessage(const std::string& text);

    // Main thread: drops each line whose whole elapsed seconds exceed the
    // time-out. Returns how many lines were dropped.
    std::size_t Expire();

    // Main thread, inside a widget pass: draws the three oldest live lines in
    // the current GL colour, one line step (1.1 x the height of "I") apart.
    // A line wider than the room between the origin and the window's right
    // edge is wrapped onto the rows below it.
    void Render();

    // Copy of the live lines, oldest first.
    std::vector<std::string> Messages() const;

    double timeout;  // seconds
    float x, y;      // origin; main thread only

private:
    // A line's rows as last drawn, and the room and font they were wrapped
    // for: a line is wrapped again only when one of those changes.
    struct WrappedRows {
        std::vector<std::string> rows;
        bool made = false;
        float width = 0.0f;
        const void* font = nullptr;
        unsigned faceSize = 0;
        std::uint64_t fontGeneration = 0;
    };
    const std::vector<std::string>& rowsOf(std::size_t line, float width);

    Clock clock_;
    mutable std::recursive_mutex mutex;
    // Guarded by mutex; one entry of each per line, added and dropped
    // together.
    std::vector<std::string> messages;
    std::vector<std::int64_t> timestamps;
    std::vector<WrappedRows> wrapped;  // main thread fills it, in Render
};

// The two panels. Built by start-up before the threads that post to them
// start, so the pointers themselves are read without a lock; each panel has
// its own lock.
extern std::unique_ptr<CMessageOverlay> statusOverlay;     // status and error lines
extern std::unique_ptr<CMessageOverlay> benchmarkOverlay;  // the benchmark total

// Adds a line to `statusOverlay` from any thread; dropped while the panel
// does not exist yet.
void postMessage(const std::string& text);
