#include "compute/compute_frame.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <utility>

#include "compute/compute_state.h"
#include "compute/opencl_state.h"
#include "compute/cpu_threads.h"
#include "compute/frame_buffer_pool.h"
#include "compute/opencl_frame.h"
#include "compute/shown_frame_rect.h"
#include "toolkit/message_overlay.h"
#include "platform/console.h"

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds the frame being computed took (computeFrameMutex); 0 until
// it has taken any.
std::int64_t lastFrameTime = 0;

std::int64_t nanosecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

int cpuPrecisionCode()
{
    if (useExtended)
        return 3;
    return useDouble ? 2 : 1;
}

struct TakenRecord {
    FractalRecord record;
    bool queued;  // taken from the queue, not the live record
};

// The oldest queued record, or the live one when nothing is queued.
TakenRecord takeNextRecord()
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    if (pendingFractals.empty())
        return {liveFractal, false};
    TakenRecord taken{std::move(pendingFractals.front()), true};
    pendingFractals.erase(pendingFractals.begin());
    return taken;
}

// A record whose frame did not finish goes back to the front of the queue,
// so the next frame computes it again; the live record stays where it is.
void giveBackRecord(TakenRecord taken)
{
    if (!taken.queued)
        return;
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingFractals.insert(pendingFractals.begin(), std::move(taken.record));
}

// How often the requests were cancelled (framesOutstandingMutex). A frame
// whose request was cancelled while it was computed owes nothing at its
// end: it must not take one of the requests made after the cancel (a
// record stepped to while a zoom drag held the frames would never be
// drawn).
std::uint64_t requestCancels = 0;

bool framesRequested()
{
    std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
    return framesOutstanding > 0;
}

std::uint64_t requestCancelsSoFar()
{
    std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
    return requestCancels;
}

void frameDone(std::uint64_t cancelsAtStart)
{
    std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
    if (requestCancels == cancelsAtStart && framesOutstanding > 0)
        --framesOutstanding;
}

void computeIntoSharedTexture(const FractalRecord& record)
{
    std::uint64_t index;
    {
        std::lock_guard<std::recursive_mutex> lock(interopMutex);
        index = interopIndex;
    }
    computeFrameCL(record.type, nullptr, *displayTextures.sharedNames, useDoubleKernel, record,
                   index);
    noteSharedTextureRect(index, planeRectOf(record));
    std::lock_guard<std::recursive_mutex> lock(interopMutex);
    ++interopFramesFinished;
    interopIndex = (interopIndex + 1) % interopTextureCount;
}

// Leaves the frame in resultBuffer. False when the CPU pool did not finish
// the frame (the program is closing, or a worker failed in it): the image
// is then incomplete.
bool computeIntoResultBuffer(const FractalRecord& record)
{
    if (cpuMode)
        return cpuThreads->RunFrame(cpuPrecisionCode(), record.xMin, record.xMax, record.yMin,
                                    record.yMax, record.cx, record.cy, record.maxIters,
                                    record.maxSizeSquared, record.type, cpuThreadCount);
    computeFrameCL(record.type, resultBuffer.get(), *displayTextures.sharedNames, useDoubleKernel,
                   record, 0);
    return true;
}

void reportFrame()
{
    if (timingLogs && lastFrameTime > 0) {
        const std::string text = frameTimeText(lastFrameTime);
        platform::consoleLine(text);
        postMessage(text);
    }
    countBenchmarkFrame(lastFrameTime);
}

}  // namespace

void countBenchmarkFrame(std::int64_t nanoseconds)
{
    if (!benchmarkMode)
        return;
    std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
    if (benchmarkFramesDue <= 0)
        return;
    benchmarkTime += nanoseconds;
    --benchmarkFramesDue;
}

void requestOneMoreFrame()
{
    std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
    framesOutstanding += 1;
}

void cancelFrameRequests()
{
    std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
    framesOutstanding = 0;
    ++requestCancels;
}

std::string frameTimeText(std::int64_t nanoseconds)
{
    std::ostringstream text;
    text << "Frame time " << static_cast<double>(nanoseconds) / 1e9 << " s";
    return text.str();
}

FrameGate frameGate(bool interop)
{
    if (interop != interopInUse)
        return FrameGate::closed;
    if (!*displayTextures.ready)
        return FrameGate::closed;
    if (stopCompute)
        return FrameGate::stop;
    if (!framesRequested())
        return FrameGate::closed;
    if (!cpuMode && !kernelBuildState.kernelsReady())
        return FrameGate::closed;
    // The kernels are about to be replaced; the request and its record wait
    // for a later wake-up instead of being dropped.
    if (kernelBuildState.rebuildRequested())
        return FrameGate::closed;
    return FrameGate::open;
}

bool computeFrame(bool interop)
{
    std::lock_guard<std::mutex> frameLock(computeFrameMutex);

    // Read before the gate: a cancel after it leaves this frame owing
    // nothing.
    const std::uint64_t cancelsAtStart = requestCancelsSoFar();
    // A closed gate leaves every queue, count and clock as it was.
    const FrameGate gate = frameGate(interop);
    if (gate != FrameGate::open)
        return gate == FrameGate::stop;

    const bool sharedTexturePath = interop && !cpuMode;
    IterationBuffer target;
    if (!sharedTexturePath) {
        // Every buffer waits for the display: keep the request and its
        // record until the display gives one back.
        target = framePool.TakeFree();
        if (!target)
            return false;
    }

    lastFrameTime = 0;
    const Clock::time_point start = Clock::now();
    // The record carries its own formula: a queued record of another type
    // than the one applied last is still drawn as itself.
    TakenRecord taken = takeNextRecord();
    const FractalRecord& record = taken.record;

    if (sharedTexturePath) {
        computeIntoSharedTexture(record);
        lastFrameTime = nanosecondsSince(start);
    } else {
        if (!computeIntoResultBuffer(record)) {
            // Never shown, timed or counted; the buffer goes back unused,
            // and the request and its record wait for a later wake-up.
            returnFreeBuffer(std::move(target));
            giveBackRecord(std::move(taken));
            return false;
        }
        lastFrameTime = nanosecondsSince(start);
        std::copy_n(resultBuffer.get(), imageWidth * imageHeight, target.get());
        framePool.PutFinished(std::move(target), planeRectOf(record));
    }

    reportFrame();
    frameDone(cancelsAtStart);
    return false;
}
