#include "app/stepper.h"

#include <iostream>
#include <mutex>
#include <sstream>

#include "app/fractal_list.h"
#include "app/menu_ticks.h"
#include "app/state.h"
#include "compute/opencl_build.h"
#include "compute/opencl_devices.h"
#include "platform/x87_control.h"
#include "toolkit/glut_menu.h"
#include "toolkit/message_overlay.h"

namespace {

int framesOutstandingNow()
{
    std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
    return framesOutstanding;
}

bool benchmarkStepping()
{
    return animating && benchmarkMode && stepDirection != 0;
}

FractalRecord& currentRecord()
{
    return fractalList[static_cast<std::size_t>(currentFractal)];
}

double stepOf(long double target, long double from)
{
    return static_cast<double>((target - from) / zoomStepCount);
}

// Bounds in the order of zoomStep: yMin, xMin, yMax, xMax.
void setZoomSteps(long double yMin, long double xMin, long double yMax, long double xMax,
                  long double fromYMin, long double fromXMin, long double fromYMax,
                  long double fromXMax)
{
    zoomStep[0] = stepOf(yMin, fromYMin);
    zoomStep[1] = stepOf(xMin, fromXMin);
    zoomStep[2] = stepOf(yMax, fromYMax);
    zoomStep[3] = stepOf(xMax, fromXMax);
}

// Whether the view stands on the record's bounds.
bool viewShows(const FractalRecord& record)
{
    return viewXMax == record.xMax && viewXMin == record.xMin && viewYMax == record.yMax &&
           viewYMin == record.yMin;
}

void zoomEnd()
{
    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    if (hasCurrentFractal()) {
        // Lands exactly on the record, whatever the rounding of the steps.
        applyFractal(currentRecord());
        queueFractal(currentRecord());
    }
    zoomRunning = false;
    if (stepDirection == 0)
        animating = false;
}

void zoomStepOnce()
{
    viewXMax += zoomStep[3];
    viewYMax += zoomStep[2];
    viewXMin += zoomStep[1];
    viewYMin += zoomStep[0];
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        liveFractal.xMax = viewXMax;
        liveFractal.xMin = viewXMin;
        liveFractal.yMax = viewYMax;
        liveFractal.yMin = viewYMin;
    }
    zoomFramesLeft -= 1;
    if (zoomFramesLeft <= 0)
        zoomEnd();
}

// Maps the rectangle in image pixels into fractal coordinates through the
// view it was drawn on and appends the zoomed copy of the current record.
void zoomStart()
{
    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    if (!hasCurrentFractal()) {
        // Nothing to zoom into.
        animating = false;
        return;
    }
    zoomRunning = true;
    // Through the picture the box was drawn over, not the current record: a
    // zoom that the drag's press stopped left it on one of its steps, short
    // of its target.
    const PlaneRect from = selectionShownRect.value_or(
        PlaneRect{viewXMin, viewXMax, viewYMin, viewYMax});
    selectionShownRect.reset();
    FractalRecord shown = currentRecord();
    shown.xMax = from.xMax;
    shown.xMin = from.xMin;
    shown.yMax = from.yMax;
    shown.yMin = from.yMin;
    applyFractal(shown);

    const long double w = static_cast<long double>(imageWidth);
    const long double h = static_cast<long double>(imageHeight);
    const auto ratio = [](long double pixel, long double size) {
        return static_cast<long double>(static_cast<double>(pixel / size));
    };
    selection[3] = viewXMin + ratio(selection[3], w) * (viewXMax - viewXMin);
    selection[1] = viewYMin + ratio(selection[1], h) * (viewYMax - viewYMin);
    selection[2] = viewXMin + ratio(selection[2], w) * (viewXMax - viewXMin);
    selection[0] = viewYMin + ratio(selection[0], h) * (viewYMax - viewYMin);

    zoomFramesLeft = zoomStepCount;
    setZoomSteps(selection[0], selection[2], selection[1], selection[3], viewYMin, viewXMin,
                 viewYMax, viewXMax);

    FractalRecord zoomed = currentRecord();
    zoomed.xMax = selection[3];
    zoomed.xMin = selection[2];
    zoomed.yMax = selection[1];
    zoomed.yMin = selection[0];
    fractalList.push_back(std::move(zoomed));
    currentFractal = static_cast<int>(fractalList.size()) - 1;
}

// What the benchmark end and a benchmark stopped by "Cycle" share: the
// benchmark state cleared and the settings the start changed restored.
void leaveBenchmark()
{
    stepDirection = 0;
    benchmarkMode = false;
    syncMode = false;
    benchmarkBegun = false;
    if (!cpuMode) {
        // The kernels were built for the benchmark's sharing state; sharing
        // follows the restored allowance again.
        const bool benchmarkInterop = interopInUse;
        interopAllowed = savedInteropAllowed;
        const bool sharing = interopAvailable();
        setInteropInUse(sharing,
                        clDeviceIndex != savedCLDeviceIndex || sharing != benchmarkInterop);
        setDevicesMenuTick(labelUseInterop, interopInUse);
    }
    setDevicesMenuTick(labelSyncMode, false);
}

void benchmarkEnd()
{
    std::string text;
    {
        std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
        text = benchmarkTotalText(benchmarkTime);
        benchmarkTime = 0;
    }
    std::cout << text << std::endl;
    if (benchmarkOverlay)
        benchmarkOverlay->AddMessage(text);
    leaveBenchmark();
}

void cyclingStep()
{
    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    savedFractalIndex = currentFractal;
    // At the end of a benchmark the report is made before any further
    // frame is requested, so no frame after the last record is counted.
    if (benchmarkMode && !canStepFractal(stepDirection))
        benchmarkEnd();
    if (!stepFractal(stepDirection, false)) {
        if (benchmarkMode)
            benchmarkEnd();
        else
            stepDirection = -stepDirection;
        stepFractal(stepDirection, false);
    }
    if (!hasCurrentFractal() || savedFractalIndex < 0)
        return;

    const FractalRecord& from = fractalList[static_cast<std::size_t>(savedFractalIndex)];
    const FractalRecord& to = currentRecord();
    if (from.id == to.id && !viewShows(to)) {
        // One zoom family: the view, still on the old bounds, moves to the
        // new record's bounds in steps.
        zoomFramesLeft = zoomStepCount;
        setZoomSteps(to.yMin, to.xMin, to.yMax, to.xMax, from.yMin, from.xMin, from.yMax,
                     from.xMax);
        zoomRunning = true;
        return;
    }
    // A jump, or a zoom onto the bounds already shown (the end of a
    // benchmark, a set of one record), which would only compute the same
    // picture again and again: the step has queued the record already; it
    // is only shown here.
    if (currentFractal != savedFractalIndex)
        applyFractal(to);
    if (stepDirection == 0)
        animating = false;
}

// The first pass of a benchmark: the time sum starts from 0, and the
// current record is computed once more inside the timed run, unless a
// stopped zoom's end is about to queue it.
void beginBenchmark()
{
    benchmarkBegun = true;
    {
        std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
        benchmarkTime = 0;
    }
    if (!zoomRunning) {
        std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
        if (hasCurrentFractal())
            stepFractal(0, false);
    }
}

}  // namespace

std::string benchmarkTotalText(std::int64_t nanoseconds)
{
    std::ostringstream text;
    text << "Total rendering time " << static_cast<double>(nanoseconds) / 1000000000.0 << " s";
    return text.str();
}

void stepperPass()
{
    if (platform::currentX87Precision() != platform::X87Precision::Extended64 ||
        platform::currentX87Rounding() != platform::X87Rounding::Nearest)
        platform::setX87Mode(platform::X87Precision::Extended64, platform::X87Rounding::Nearest);

    if (stepDirection == 0 && !zoomRunning)
        zoomStart();
    else if (stepDirection != 0 && !zoomRunning)
        cyclingStep();

    // A frame is requested here only for the view a zoom step moved; a
    // cycling step's record was requested by the step itself.
    if (zoomRunning) {
        zoomStepOnce();
        requestOneMoreFrame();
    }
}

void stopBenchmark()
{
    if (!benchmarkMode)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
        benchmarkTime = 0;
    }
    leaveBenchmark();
}

bool runStepperIfDue()
{
    // A benchmark paused by a mouse press and resumed keeps its sum.
    if (!benchmarkMode)
        benchmarkBegun = false;
    if (!animating)
        return false;

    const int outstanding = framesOutstandingNow();
    if (benchmarkStepping()) {
        if (outstanding > 0)
            return false;
        if (!benchmarkBegun) {
            beginBenchmark();
            // The record just queued is computed and timed before the next
            // step, which may already be the end.
            if (framesOutstandingNow() > 0)
                return true;
        }
    } else if (outstanding > maxFramesOutstandingForStep) {
        return false;
    }
    stepperPass();
    return true;
}
