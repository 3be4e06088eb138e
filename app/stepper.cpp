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

// The benchmark pass in progress. It keeps its own place in the set, so
// that whatever the user shows meanwhile, each record of the set is
// computed once in the run, in order.
struct BenchmarkRun {
    bool begun = false;          // its first pass has run
    std::uint64_t loads = 0;     // fractalListLoads at the start
    int count = 0;               // records of the set at the start
    int at = -1;                 // the record whose frames the run asks for
    bool atComputed = true;      // that record's own frame was asked for
};
BenchmarkRun run;

int benchmarkFramesDueNow()
{
    std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
    return benchmarkFramesDue;
}

int framesOutstandingNow()
{
    std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
    return framesOutstanding;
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

void setView(const PlaneRect& rect)
{
    viewXMin = rect.xMin;
    viewXMax = rect.xMax;
    viewYMin = rect.yMin;
    viewYMax = rect.yMax;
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
    run = {};
    // Also when a failed build moved the run to the CPU meanwhile: the
    // allowance is the user's again.
    if (benchmarkSavedSharing || !cpuMode)
        interopAllowed = savedInteropAllowed;
    benchmarkSavedSharing = false;
    if (!cpuMode) {
        // The kernels were built for the benchmark's sharing state; sharing
        // follows the restored allowance again.
        const bool benchmarkInterop = interopInUse;
        const bool sharing = interopAvailable();
        setInteropInUse(sharing,
                        clDeviceIndex != savedCLDeviceIndex || sharing != benchmarkInterop);
    }
    showSettingsInMenus();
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

// Shows record `index` of the run at its own bounds, asking for its frame.
void benchmarkJump(int index)
{
    currentFractal = index;
    applyFractal(currentRecord());
    queueFractal(currentRecord());
    requestOneMoreFrame();
    run.at = index;
    run.atComputed = true;
}

// One pass of the run: a step of the zoom onto the record it is at, that
// record itself when a zoom onto it was cut short, or the next record of
// the set (the end after the last). Each asks for exactly one frame.
void benchmarkStep()
{
    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    setX87ForPrecision(3);
    // The run's place, whatever record the user chose meanwhile.
    if (run.at >= 0)
        currentFractal = run.at;
    if (zoomRunning) {
        zoomStepOnce();
        requestOneMoreFrame();
        run.atComputed = !zoomRunning;
        return;
    }
    if (!run.atComputed) {
        benchmarkJump(run.at);
        return;
    }
    const int next = run.at + 1;
    if (next >= run.count) {
        // The report comes before any further frame is asked for; the last
        // record is then shown once more.
        benchmarkEnd();
        stepFractal(0, false);
        animating = false;
        return;
    }
    const FractalRecord& to = fractalList[static_cast<std::size_t>(next)];
    if (run.at < 0 || fractalList[static_cast<std::size_t>(run.at)].id != to.id) {
        benchmarkJump(next);
        return;
    }
    // Within a zoom family the run animates from the record before, as
    // cycling does, and from its bounds: the same frames whatever the
    // user showed in between.
    const PlaneRect from = planeRectOf(fractalList[static_cast<std::size_t>(run.at)]);
    setView(from);
    if (viewShows(to)) {
        benchmarkJump(next);
        return;
    }
    zoomToRecord(next);
    run.at = next;
    run.atComputed = false;
    zoomStepOnce();
    requestOneMoreFrame();
    run.atComputed = !zoomRunning;
}

// The first pass of a benchmark: what was asked for before the run is not
// part of it (a frame or a kernel build in progress ends first, without
// holding up the window: the pass waits for it; the rest is dropped), nor
// are an earlier animation's remaining steps. The time sum starts from 0
// and the run from record 0. False while it waits.
bool beginBenchmark()
{
    {
        std::unique_lock<std::mutex> frame(computeFrameMutex, std::try_to_lock);
        if (!frame.owns_lock())
            return false;
        cancelFrameRequests();
        {
            std::lock_guard<std::mutex> lock(pendingMutex);
            pendingFractals.clear();
        }
        std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
        benchmarkTime = 0;
        benchmarkFramesDue = 0;
    }
    zoomRunning = false;
    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    run = {};
    run.begun = true;
    run.loads = fractalListLoads;
    run.count = static_cast<int>(fractalList.size());
    benchmarkStep();
    return true;
}

// A benchmark pass when the run's last frame has been computed. A request
// for it that something dropped (a chosen record ends the frames of an
// animation) is made again, so no record goes uncomputed.
bool runBenchmarkIfDue()
{
    if (!run.begun) {
        if (!beginBenchmark())
            return false;
    } else {
        if (fractalListLoads != run.loads) {
            // The set was replaced: there is no pass of it to finish.
            stopBenchmark();
            animating = false;
            return true;
        }
        const int outstanding = framesOutstandingNow();
        if (benchmarkFramesDueNow() > 0) {
            if (outstanding == 0)
                requestOneMoreFrame();
            return false;
        }
        if (outstanding > 0)
            return false;
        benchmarkStep();
    }
    if (benchmarkMode)
        expectBenchmarkFrame();
    return true;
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
    if (!benchmarkMode)
        return;
    leaveBenchmark();
    animating = false;
}

bool runStepperIfDue()
{
    if (!benchmarkMode)
        run = {};
    if (!animating)
        return false;
    if (benchmarkMode && stepDirection != 0)
        return runBenchmarkIfDue();
    if (framesOutstandingNow() > maxFramesOutstandingForStep)
        return false;
    stepperPass();
    return true;
}

bool settleOnCurrentRecord()
{
    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    const bool zooming = zoomRunning;
    zoomRunning = false;
    if (!hasCurrentFractal() || (!zooming && viewShows(currentRecord())))
        return false;
    // The steps' frames still waiting would show views between records.
    dropFramesBeyondQueue();
    applyFractal(currentRecord());
    queueFractal(currentRecord());
    return true;
}
