#include "compute/cpu_threads.h"
#include "compute/cpu_threads_test_hooks.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "compute/fractal_formulas.h"
#include "compute/fractal_steps.h"
#include "compute/precision_mode.h"
#include "platform/console.h"
#include "platform/x87_control.h"

namespace {

void logLine(const std::string& text)
{
    platform::consoleLine(text);
}

int workerCount(unsigned hardwareThreads)
{
    return static_cast<int>(std::max(1u, hardwareThreads));
}

constexpr std::uint64_t bandMask = 0xFFFFFFFFu;

std::uint64_t cursorAt(std::uint32_t generation, std::int32_t band)
{
    return (std::uint64_t(generation) << 32) | std::uint32_t(band);
}

// Fills `coordinates` (one per column or row) as the scalar formulas map
// pixel indices to the plane.
template <typename T>
const T* planeCoordinates(std::vector<T>& coordinates, T lo, T hi, T size)
{
    for (std::size_t i = 0; i < coordinates.size(); ++i)
        coordinates[i] = formulas::planeCoord(lo, hi, static_cast<T>(static_cast<std::int32_t>(i)),
                                              size);
    return coordinates.data();
}

template <typename T>
BandJob<T> jobFor(std::uint64_t width, std::uint64_t height, long double xMin,
                  long double xMax, long double yMin, long double yMax, long double cx,
                  long double cy, int maxIters, long double maxSizeSquared, std::uint16_t* out,
                  const std::atomic<bool>* abandon, std::vector<T>* columns = nullptr,
                  std::vector<T>* rows = nullptr)
{
    BandJob<T> job;
    job.width = static_cast<std::int32_t>(width);
    job.xMin = static_cast<T>(xMin);
    job.xMax = static_cast<T>(xMax);
    job.yMin = static_cast<T>(yMin);
    job.yMax = static_cast<T>(yMax);
    job.cx = static_cast<T>(cx);
    job.cy = static_cast<T>(cy);
    // The sizes pass through extended, as the workers hold them.
    job.widthT = static_cast<T>(static_cast<long double>(width));
    job.heightT = static_cast<T>(static_cast<long double>(height));
    job.maxSizeSquared = static_cast<T>(maxSizeSquared);
    job.maxIters = maxIters;
    job.out = out;
    job.abandon = abandon;
    if (columns && rows) {
        job.columnX = planeCoordinates(*columns, job.xMin, job.xMax, job.widthT);
        job.rowY = planeCoordinates(*rows, job.yMin, job.yMax, job.heightT);
    }
    return job;
}

template <typename T>
bool computeBandOf(KernelSet kernels, int type, BandJob<T> job, BandRows rows)
{
    job.y0 = rows.y0;
    job.y1 = rows.y1;
    return computeBand(kernels, type, job);
}

}  // namespace

CPUThreads::CPUThreads(int activeWorkers, std::uint64_t width, std::uint64_t height,
                       std::uint16_t* output, unsigned hardwareThreads)
    : width(width),
      height(height),
      threadCount(static_cast<std::uint64_t>(workerCount(hardwareThreads))),
      output(output),
      kernels(chooseKernelSet()),
      floatColumns(width),
      floatRows(height),
      doubleColumns(width),
      doubleRows(height),
      bandsTaken(threadCount)
{
    const int workers = workerCount(hardwareThreads);
    activeThreads = (activeWorkers < 1 || activeWorkers > workers) ? workers : activeWorkers;
    logLine("Maximum CPU threads: " + std::to_string(activeThreads));
    threads.reserve(threadCount);
    for (int i = 1; i <= workers; ++i)
        threads.emplace_back(cpuThread(i, output, this));
}

CPUThreads::~CPUThreads()
{
    // The fixed first line of the shut-down log, though the pool holds no
    // OpenCL resources: keep it so.
    logLine("Releasing OpenCL resources ...[DONE]");
    logLine("Shutting down threads");
    {
        std::lock_guard<std::mutex> lock(parkMutex);
        stop = true;
    }
    parkWake.notify_all();
    // One token per worker started, whatever the last frame's active count.
    // No frame runs now, so nobody waits for the done signal.
    tracker.startSemaphore.release(static_cast<std::ptrdiff_t>(threadCount));
    // Printed a second time: the console log has always had it twice.
    logLine("Shutting down threads");
    for (auto& t : threads)
        if (t.joinable())
            t.join();
    logLine("Thread shutdown complete");
}

void CPUThreads::SetActiveWorkers(int count)
{
    const int workers = static_cast<int>(threadCount);
    if (count < 1 || count > workers)
        count = workers;
    {
        std::lock_guard<std::mutex> lock(parkMutex);
        if (count == activeThreads)
            return;
        activeThreads = count;
    }
    parkWake.notify_all();
}

bool CPUThreads::TakesPart(int index)
{
    std::unique_lock<std::mutex> lock(parkMutex);
    if (index <= activeThreads)
        return true;
    // Hand the token to a worker that takes part, then stay off the start
    // semaphore so the token cannot come back here.
    tracker.startSemaphore.release();
    parkWake.wait(lock, [&] { return stop.load() || index <= activeThreads; });
    return false;
}

void CPUThreads::AbandonFrames()
{
    abandoned = true;
}

CPUThreads::Frame CPUThreads::CurrentFrame()
{
    std::lock_guard<std::mutex> lock(frameMutex);
    return frame;
}

std::int32_t CPUThreads::TakeBands(std::uint32_t generation, std::int32_t bands, bool all,
                                   std::int32_t& first)
{
    std::uint64_t cursor = bandCursor.load(std::memory_order_relaxed);
    for (;;) {
        first = static_cast<std::int32_t>(cursor & bandMask);
        if (cursor >> 32 != generation || first >= bands)
            return 0;
        const std::int32_t taken = all ? bands - first : 1;
        if (bandCursor.compare_exchange_weak(cursor, cursor + std::uint64_t(taken),
                                             std::memory_order_relaxed))
            return taken;
    }
}

bool CPUThreads::RunFrame(int precisionCode, long double xMin, long double xMax,
                          long double yMin, long double yMax, long double cx, long double cy,
                          int maxIters, long double maxSizeSquared, int fractalType,
                          int activeWorkers)
{
    if (abandoned)
        return false;
    checkPrecisionCode(precisionCode);
    if (cpuThreadsHooks::frameStartHookForTesting)
        cpuThreadsHooks::frameStartHookForTesting(precisionCode);
    setX87ForPrecision(precisionCode);

    if (!isKnownFractalType(fractalType))
        logLine("ERROR - Unknown fractal");

    const BandLayout layout = makeBandLayout(width, height);
    if (layout.count() == 0) {
        setX87SinglePrecision();
        return true;
    }

    SetActiveWorkers(activeWorkers);
    int release;
    {
        std::lock_guard<std::mutex> lock(parkMutex);
        release = activeThreads;
    }
    tracker.ResetFrame(release, layout.count());
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        ++frame.generation;
        frameFailed = false;
        frame.activeWorkers = release;
        frame.precisionCode = precisionCode;
        frame.fractalType = fractalType;
        frame.layout = layout;
        if (precisionCode == 3)
            frame.extendedJob = jobFor<long double>(width, height, xMin, xMax, yMin, yMax, cx, cy,
                                                    maxIters, maxSizeSquared, output, &abandoned);
        else if (precisionCode == 2)
            frame.doubleJob = jobFor<double>(width, height, xMin, xMax, yMin, yMax, cx, cy,
                                             maxIters, maxSizeSquared, output, &abandoned,
                                             &doubleColumns, &doubleRows);
        else
            frame.floatJob = jobFor<float>(width, height, xMin, xMax, yMin, yMax, cx, cy, maxIters,
                                           maxSizeSquared, output, &abandoned, &floatColumns,
                                           &floatRows);
        bandCursor.store(cursorAt(frame.generation, 0), std::memory_order_relaxed);
    }
    tracker.StartFrame();
    tracker.doneSemaphore.acquire();
    setX87SinglePrecision();
    bool failed;
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        failed = frameFailed;
    }
    return !abandoned && !failed;
}

void CPUThreads::MarkFailed(std::uint32_t generation)
{
    std::lock_guard<std::mutex> lock(frameMutex);
    if (frame.generation == generation)
        frameFailed = true;
}

std::vector<std::int64_t> CPUThreads::BandsPerWorker() const
{
    std::vector<std::int64_t> counts;
    for (const auto& c : bandsTaken)
        counts.push_back(c.load());
    return counts;
}

CPUThreads::cpuThread::cpuThread(int index, std::uint16_t* output, CPUThreads* pool)
    : index(index), output(output), pool(pool)
{
}

void CPUThreads::cpuThread::operator()()
{
    // The thread's own control word is back however the worker ends.
    struct RestoreX87 {
        std::uint16_t saved = platform::getX87ControlWord();
        ~RestoreX87() { platform::setX87ControlWord(saved); }
    } restoreX87;
    for (;;) {
        if (pool->stop)
            return;
        pool->tracker.startSemaphore.acquire();
        Share share;
        try {
            if (pool->stop)
                return;
            if (!output)
                logLine("Buffer is NULL");
            if (!pool->TakesPart(index))
                continue;
            // Noted before anything can fail, so a failure gives up this
            // frame and never a later one that starts once the others have
            // finished it.
            const Frame woke = pool->CurrentFrame();
            share = {woke.generation, woke.layout.bands, 0, index <= woke.activeWorkers};
            if (cpuThreadsHooks::wakeHookForTesting)
                cpuThreadsHooks::wakeHookForTesting(index);
            if (pool->stop)
                return;
            workUntilNoBandsLeft(share);
            if (pool->stop)
                return;
        } catch (const std::exception&) {
            logLine("Thread " + std::to_string(index) + " threw an exception: std::exception");
            giveUpFrame(share);
        }
    }
}

// Takes bands of the current frame until none are left, then reports them
// once. The frame is read after the wake-up hook: a worker woken by a token
// of an earlier frame computes the bands of the frame current now, in its
// precision, but only when that frame's worker count includes it (it was
// checked against the count of the frame it woke for). Without an output
// buffer the bands are taken and dropped, so the frame still ends. Once
// frames are abandoned, the band in hand stops early and the bands not yet
// handed out are dropped; they count as done so the caller wakes.
void CPUThreads::cpuThread::workUntilNoBandsLeft(Share& share)
{
    const Frame f = pool->CurrentFrame();
    if (index > f.activeWorkers)
        return;
    share = {f.generation, f.layout.bands, 0, true};
    // The control word follows the frame computed, which may be newer than
    // the one the worker woke for.
    setX87ForPrecision(f.precisionCode);
    if (cpuThreadsHooks::frameHookForTesting)
        cpuThreadsHooks::frameHookForTesting(index, f.generation);
    const std::int32_t bands = f.layout.bands;
    for (;;) {
        std::int32_t band;
        if (pool->TakeBands(f.generation, bands, false, band) == 0)
            break;
        // Counted as soon as taken: a failure inside it still reports it.
        ++share.taken;
        const BandRows rows = bandAt(f.layout, band, pool->height);
        if (output) {
            if (f.precisionCode == 3)
                computeBandOf(pool->kernels, f.fractalType, f.extendedJob, rows);
            else if (f.precisionCode == 2)
                computeBandOf(pool->kernels, f.fractalType, f.doubleJob, rows);
            else
                computeBandOf(pool->kernels, f.fractalType, f.floatJob, rows);
        }
        if (pool->stop)
            return;
        if (pool->abandoned)
            share.taken += pool->TakeBands(f.generation, bands, true, band);
    }
    report(share);
}

// A worker that failed gives up the frame it works on (or the one it woke
// for, when it failed before it took a band), and only when it takes part
// in that frame: the bands nobody has taken yet are dropped and counted
// done with its own, so the caller wakes however many workers are left.
// The frame is marked failed when the worker held or dropped bands of it;
// those are reported only after the mark, so the frame cannot have ended
// yet, it is still the current one, and RunFrame sees the mark once woken.
// When the others have already finished that frame nothing is dropped and
// it stays whole; a worker that failed before it noted a frame, or in a
// frame that leaves it out, gives up nothing.
void CPUThreads::cpuThread::giveUpFrame(Share& share)
{
    if (share.generation != 0 && share.takesPart) {
        std::int32_t first;
        share.taken += pool->TakeBands(share.generation, share.bands, true, first);
        if (share.taken > 0)
            pool->MarkFailed(share.generation);
    }
    if (cpuThreadsHooks::giveUpHookForTesting)
        cpuThreadsHooks::giveUpHookForTesting(index);
    report(share);
}

// Reports the bands taken and not yet reported, once.
void CPUThreads::cpuThread::report(Share& share)
{
    pool->bandsTaken[static_cast<std::size_t>(index - 1)] += share.taken;
    pool->tracker.BandsDone(share.taken);
    share.taken = 0;
}
