#include "app/stepper.h"

#include <iostream>
#include <mutex>
#include <sstream>

#include "app/fractal_list.h"
#include "app/menu_ticks.h"
#include "app/state.h"
#include "compute/opencl_build.h"
#include "compute/opencl_devices.h"
#include "compute/precision_mode.h"
#include "toolkit/glut_menu.h"
#include "toolkit/message_overlay.h"

namespace {

// Set by the first pass of a benchmark, which starts the run afresh;
// cleared whenever no benchmark runs.
bool benchmarkBegun = false;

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

PlaneRect viewRect()
{
    return {viewXMin, viewXMax, viewYMin, viewYMax};
}

double stepOf(long double target, long double from)
{
    return static_cast<double>((target - from) / zoomStepCount);
}

void setZoomSteps(const PlaneRect& to, const PlaneRect& from)
{
    zoomStep.xMin = stepOf(to.xMin, from.xMin);
    zoomStep.xMax = stepOf(to.xMax, from.xMax);
    zoomStep.yMin = stepOf(to.yMin, from.yMin);
    zoomStep.yMax = stepOf(to.yMax, from.yMax);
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
    viewXMax += zoomStep.xMax;
    viewYMax += zoomStep.yMax;
    viewXMin += zoomStep.xMin;
    viewYMin += zoomStep.yMin;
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

// The selection, in image pixels, as a rectangle of the view's plane.
PlaneRect selectionInView()
{
    const long double w = static_cast<long double>(imageWidth);
    const long double h = static_cast<long double>(imageHeight);
    // Each ratio is rounded to double before it scales the view.
    const auto ratio = [](long double pixel, long double size) {
        return static_cast<long double>(static_cast<double>(pixel / size));
    };
    PlaneRect plane;
    plane.xMax = viewXMin + ratio(selection.xMax, w) * (viewXMax - viewXMin);
    plane.yMax = viewYMin + ratio(selection.yMax, h) * (viewYMax - viewYMin);
    plane.xMin = viewXMin + ratio(selection.xMin, w) * (viewXMax - viewXMin);
    plane.yMin = viewYMin + ratio(selection.yMin, h) * (viewYMax - viewYMin);
    return plane;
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
    const PlaneRect from = selectionShownRect.value_or(viewRect());
    selectionShownRect.reset();
    FractalRecord shown = currentRecord();
    shown.xMax = from.xMax;
    shown.xMin = from.xMin;
    shown.yMax = from.yMax;
    shown.yMin = from.yMin;
    applyFractal(shown);

    const PlaneRect target = selectionInView();
    zoomFramesLeft = zoomStepCount;
    setZoomSteps(target, viewRect());

    FractalRecord zoomed = currentRecord();
    zoomed.xMax = target.xMax;
    zoomed.xMin = target.xMin;
    zoomed.yMax = target.yMax;
    zoomed.yMin = target.yMin;
    fractalList.push_back(std::move(zoomed));
    currentFractal = static_cast<int>(fractalList.size()) - 1;
}

// The benchmark asks for the one frame of the pass just made; nothing else
// asked for during the run counts into its total.
void expectBenchmarkFrame()
{
    std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
    benchmarkFramesDue = 1;
}

// What the benchmark end and a benchmark stopped by "Cycle" share: the
// benchmark state cleared and the settings the start changed restored.
void leaveBenchmark()
{
    {
        std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
        benchmarkTime = 0;
        benchmarkFramesDue = 0;
    }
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
    }
    std::cout << text << std::endl;
    if (benchmarkOverlay)
        benchmarkOverlay->AddMessage(text);
    leaveBenchmark();
}

// A step onto the next record of the same zoom family: the view moves from
// the bounds on screen to the record's in steps, computing the record's own
// parameters; nothing is queued until the zoom end lands on it.
void zoomToRecord(int index)
{
    currentFractal = index;
    const FractalRecord& to = currentRecord();
    zoomFramesLeft = zoomStepCount;
    setZoomSteps(planeRectOf(to), viewRect());
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        liveFractal = to;
        liveFractal.xMax = viewXMax;
        liveFractal.xMin = viewXMin;
        liveFractal.yMax = viewYMax;
        liveFractal.yMin = viewYMin;
    }
    zoomRunning = true;
}

void cyclingStep()
{
    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    if (!canStepFractal(stepDirection)) {
        if (benchmarkMode) {
            // The report comes before any further frame is asked for; the
            // last record is then shown once more.
            benchmarkEnd();
            stepFractal(0, false);
            animating = false;
            return;
        }
        stepDirection = -stepDirection;
        // A set of one record has nothing to step to, and nothing new to
        // compute.
        if (!canStepFractal(stepDirection))
            return;
    }

    const int next = currentFractal + stepDirection;
    const FractalRecord& to = fractalList[static_cast<std::size_t>(next)];
    if (currentRecord().id == to.id && !viewShows(to)) {
        zoomToRecord(next);
        return;
    }
    // A jump: the step queues the record, which is shown here.
    stepFractal(stepDirection, false);
    applyFractal(to);
}

// The first pass of a benchmark: what was asked for before the run is not
// part of it (a frame being computed ends first; the rest is dropped), the
// time sum starts from 0, and record 0 is computed inside the run, by a
// stopped zoom's end when one is still running.
void beginBenchmark()
{
    benchmarkBegun = true;
    {
        std::lock_guard<std::mutex> frame(computeFrameMutex);
        cancelFrameRequests();
        {
            std::lock_guard<std::mutex> lock(pendingMutex);
            pendingFractals.clear();
        }
        std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
        benchmarkTime = 0;
        benchmarkFramesDue = 0;
    }
    if (zoomRunning) {
        stepperPass();
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    if (hasCurrentFractal())
        stepFractal(0, false);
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
    // The steps' long-double arithmetic needs the 64-bit mantissa of the
    // extended precision.
    setX87ForPrecision(3);

    if (!zoomRunning) {
        if (stepDirection == 0)
            zoomStart();
        else
            cyclingStep();
    }

    // A frame is requested here only for the view a zoom step moved; a
    // jump's record was requested by the step itself.
    if (zoomRunning) {
        zoomStepOnce();
        requestOneMoreFrame();
    }
}

void stopBenchmark()
{
    if (benchmarkMode)
        leaveBenchmark();
}

bool runStepperIfDue()
{
    // A benchmark paused by a mouse press and resumed keeps its sum.
    if (!benchmarkMode)
        benchmarkBegun = false;
    if (!animating)
        return false;

    if (benchmarkStepping()) {
        // Each step's frame is computed and timed before the next step, so
        // the report comes after the last record's frame.
        if (!benchmarkBegun)
            beginBenchmark();
        else if (framesOutstandingNow() > 0)
            return false;
        else
            stepperPass();
        if (benchmarkMode)
            expectBenchmarkFrame();
        return true;
    }
    if (framesOutstandingNow() > maxFramesOutstandingForStep)
        return false;
    stepperPass();
    return true;
}
