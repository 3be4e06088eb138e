#include "compute/cpu_threads.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>

#include "compute/fractal_formulas.h"
#include "compute/precision_mode.h"
#include "compute/tile_grid.h"
#include "platform/x87_control.h"

namespace {

// One whole line per write, so lines of different threads never interleave.
void logLine(const std::string& text)
{
    std::cout << (text + "\n") << std::flush;
}

int workerCount(unsigned hardwareThreads)
{
    return static_cast<int>(std::max(1u, hardwareThreads));
}

template <typename T>
void fillTiles(std::deque<WorkItem<T>>& items, const TileGrid& grid, std::uint64_t width,
               std::uint64_t height, long double xMin, long double xMax, long double yMin,
               long double yMax, long double cx, long double cy)
{
    items.resize(static_cast<std::size_t>(grid.count()));
    const T txMin = static_cast<T>(xMin), txMax = static_cast<T>(xMax);
    const T tyMin = static_cast<T>(yMin), tyMax = static_cast<T>(yMax);
    const T tcx = static_cast<T>(cx), tcy = static_cast<T>(cy);
    for (std::int64_t n = 0; n < grid.count(); ++n) {
        const TileRect r = tileAt(grid, n, width, height);
        items[static_cast<std::size_t>(n)] = {r.x0, r.x1, r.y0, r.y1, txMin, txMax, tyMin,
                                              tyMax, tcx, tcy};
    }
}

}  // namespace

CPUThreads::CPUThreads(int activeWorkers, std::atomic<int>* precision, std::uint64_t width,
                       std::uint64_t height, std::uint16_t* output, unsigned hardwareThreads)
    : precision(precision),
      width(width),
      height(height),
      threadCount(static_cast<std::uint64_t>(workerCount(hardwareThreads))),
      output(output),
      tracker(workerCount(hardwareThreads)),
      tilesTaken(threadCount)
{
    const int workers = workerCount(hardwareThreads);
    activeThreads = (activeWorkers < 1 || activeWorkers > workers) ? workers : activeWorkers;
    // Every functor checks the code; check once before anything starts.
    checkPrecisionCode(precision ? precision->load() : 0);

    logLine("Maximum CPU threads: " + std::to_string(activeThreads));
    threads.reserve(threadCount);
    for (int i = 1; i <= workers; ++i)
        threads.emplace_back(cpuThread(i, static_cast<long double>(width),
                                       static_cast<long double>(height), output, this));
}

CPUThreads::~CPUThreads()
{
    logLine("Releasing OpenCL resources ...[DONE]");
    logLine("Shutting down threads");
    {
        std::lock_guard<std::mutex> lock(parkMutex);
        stop = true;
    }
    parkWake.notify_all();
    // One token per worker started, whatever the last frame's active count.
    tracker.startSemaphore.release(static_cast<std::ptrdiff_t>(threadCount));
    tracker.doneSemaphore.release();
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

std::int64_t CPUThreads::DropQueuedTiles()
{
    std::lock_guard<std::recursive_mutex> lock(queueMutex);
    const auto dropped =
        static_cast<std::int64_t>(extendedItems.size() + doubleItems.size() + floatItems.size());
    extendedItems.clear();
    doubleItems.clear();
    floatItems.clear();
    return dropped;
}

bool CPUThreads::RunFrame(int precisionCode, long double xMin, long double xMax,
                          long double yMin, long double yMax, long double cx, long double cy,
                          int maxIters, long double maxSizeSquared, int fractalType,
                          int activeWorkers)
{
    if (abandoned)
        return false;
    checkPrecisionCode(precisionCode);
    precision->store(precisionCode);
    setX87ForPrecision(precisionCode);

    if (!isKnownFractalType(fractalType))
        logLine("ERROR - Unknown fractal");

    const TileGrid grid = makeTileGrid(width, height);
    if (grid.count() == 0) {
        clearX87Precision();
        return true;
    }

    SetActiveWorkers(activeWorkers);
    int release;
    {
        std::lock_guard<std::mutex> lock(parkMutex);
        release = activeThreads;
    }
    tracker.ResetFrame(release, grid.count());
    {
        std::lock_guard<std::recursive_mutex> lock(queueMutex);
        frameValues = {maxIters, fractalType, maxSizeSquared};
        if (precisionCode == 3)
            fillTiles(extendedItems, grid, width, height, xMin, xMax, yMin, yMax, cx, cy);
        else if (precisionCode == 2)
            fillTiles(doubleItems, grid, width, height, xMin, xMax, yMin, yMax, cx, cy);
        else
            fillTiles(floatItems, grid, width, height, xMin, xMax, yMin, yMax, cx, cy);
    }
    tracker.StartFrame();
    tracker.doneSemaphore.acquire();
    clearX87Precision();
    return !abandoned;
}

int CPUThreads::PopTile(WorkItem<float>& f, WorkItem<double>& d, WorkItem<long double>& e,
                        FrameValues& values)
{
    std::lock_guard<std::recursive_mutex> lock(queueMutex);
    const int code = precision->load();
    values = frameValues;
    if (code == 3) {
        if (extendedItems.empty())
            return 0;
        e = extendedItems.front();
        extendedItems.pop_front();
        return 3;
    }
    if (code == 2) {
        if (doubleItems.empty())
            return 0;
        d = doubleItems.front();
        doubleItems.pop_front();
        return 2;
    }
    if (floatItems.empty())
        return 0;
    f = floatItems.front();
    floatItems.pop_front();
    return 1;
}

std::vector<std::int64_t> CPUThreads::TilesPerWorker() const
{
    std::vector<std::int64_t> counts;
    for (const auto& c : tilesTaken)
        counts.push_back(c.load());
    return counts;
}

CPUThreads::cpuThread::cpuThread(int index, long double width, long double height,
                                 std::uint16_t* output, CPUThreads* pool)
    : index(index), width(width), height(height), output(output), pool(pool)
{
    checkPrecisionCode(pool->precision ? pool->precision->load() : 0);
}

void CPUThreads::cpuThread::operator()()
{
    const std::uint16_t saved = platform::getX87ControlWord();
    for (;;) {
        if (pool->stop)
            return;
        pool->tracker.startSemaphore.acquire();
        try {
            if (pool->stop) {
                platform::setX87ControlWord(saved);
                return;
            }
            if (!output)
                logLine("Buffer is NULL");
            if (!pool->TakesPart(index))
                continue;
            const int code = pool->precision->load();
            if (code < 1 || code > 3) {
                logLine(precisionRangeMessage);
                throw std::out_of_range(precisionRangeMessage);
            }
            setX87ForPrecision(code);
            if (wakeHookForTesting)
                wakeHookForTesting(index);
            if (pool->stop)
                return;
            workUntilQueueEmpty();
            if (pool->stop)
                return;
        } catch (const std::exception&) {
            logLine("Thread " + std::to_string(index) + " threw an exception: std::exception");
            return;
        }
    }
}

// Takes tiles until the queue is empty, then reports them once. A tile of a
// stale wake-up may belong to another precision than the one read at the
// wake-up, so the control word follows the deque each tile came from.
// Without an output buffer the tiles are taken and dropped, so the frame
// still ends. Once frames are abandoned, the tile in hand stops early and
// the queued ones are dropped; they count as done so the caller wakes.
void CPUThreads::cpuThread::workUntilQueueEmpty()
{
    WorkItem<float> f;
    WorkItem<double> d;
    WorkItem<long double> e;
    FrameValues v;
    std::int64_t taken = 0;
    const std::uint64_t stride = pool->width;
    for (;;) {
        const int code = pool->PopTile(f, d, e, v);
        if (code == 0)
            break;
        setX87ForPrecision(code);
        const std::atomic<bool>* abandon = &pool->abandoned;
        if (output) {
            if (code == 3)
                computeTile<long double>(e, v.fractalType, v.maxIters, v.maxSizeSquared, width,
                                         height, output, stride, abandon);
            else if (code == 2)
                computeTile<double>(d, v.fractalType, v.maxIters,
                                    static_cast<double>(v.maxSizeSquared),
                                    static_cast<double>(width), static_cast<double>(height),
                                    output, stride, abandon);
            else
                computeTile<float>(f, v.fractalType, v.maxIters,
                                   static_cast<float>(v.maxSizeSquared),
                                   static_cast<float>(width), static_cast<float>(height), output,
                                   stride, abandon);
        }
        if (pool->stop)
            return;
        ++taken;
        if (pool->abandoned)
            taken += pool->DropQueuedTiles();
    }
    pool->tilesTaken[static_cast<std::size_t>(index - 1)] += taken;
    pool->tracker.TilesDone(taken);
}
