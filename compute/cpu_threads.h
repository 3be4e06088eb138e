// The CPU worker pool: one worker thread per hardware thread, computing
// frames of iteration counts into the result buffer in float, double or x87
// extended precision. A frame is cut into bands of rows (band_layout.h);
// workers take the next band from one atomic counter, without a lock, and
// compute it with the kernel set chosen when the pool was built
// (cpu_kernels.h).
//
// Thread use: the pool is built and destroyed on one thread (main); RunFrame
// is called by one thread at a time (the compute dispatcher, or the thread
// a synchronous frame runs on while the main thread waits for it).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "compute/cpu_kernels.h"
#include "compute/band_layout.h"
#include "compute/work_tracker.h"

class CPUThreads {
public:
    // Starts max(1, hardwareThreads) workers, numbered 1, 2, ... Prints
    // "Maximum CPU threads: " and the active worker count. `output` must
    // hold width x height values. The kernel set is chosen here, once
    // (chooseKernelSet).
    CPUThreads(int activeWorkers, std::uint64_t width, std::uint64_t height,
               std::uint16_t* output,
               unsigned hardwareThreads = std::thread::hardware_concurrency());
    ~CPUThreads();

    CPUThreads(const CPUThreads&) = delete;
    CPUThreads& operator=(const CPUThreads&) = delete;

    // Computes one frame into the output buffer. Returns true when every
    // pixel is written; false when frames were abandoned before the frame
    // ended or a worker failed in it (its output is then incomplete and must
    // not be used), and at once for every frame after AbandonFrames. A
    // worker that fails logs "Thread <n> threw an exception: std::exception",
    // drops the bands of the frame nobody has taken yet, so the frame ends,
    // and serves later frames as before. Only a worker that takes part in
    // this frame and fails holding or dropping some of its bands fails it;
    // a failure noted for a frame is never undone before RunFrame returns.
    // `activeWorkers` workers (numbers 1..activeWorkers) take part; 0 or
    // less, or more than there are, means all of them. A fractal type outside 0..13 prints "ERROR - Unknown
    // fractal" once and fills zeros. A precision code outside 1..3 throws
    // std::out_of_range.
    bool RunFrame(int precisionCode, long double xMin, long double xMax, long double yMin,
                  long double yMax, long double cx, long double cy, int maxIters,
                  long double maxSizeSquared, int fractalType, int activeWorkers = 0);

    // Ends the frame in progress early and makes every later RunFrame return
    // false at once; for good (used when the program closes). Any thread may
    // call it, also while another is inside RunFrame. Workers notice it
    // within a few thousand formula steps, even in the middle of one pixel.
    void AbandonFrames();

    std::uint64_t ThreadCount() const { return threadCount; }

    KernelSet Kernels() const { return kernels; }

    // Work units (bands) each worker (index 0 = worker 1) has taken since the
    // pool was built; shows which workers took part in frames.
    std::vector<std::int64_t> BandsPerWorker() const;

    // The worker functor: one per thread, copied into it.
    class cpuThread {
    public:
        cpuThread(int index, std::uint16_t* output, CPUThreads* pool);
        void operator()();

    private:
        // The frame a worker works on since its wake-up (generation 0: none
        // noted yet), whether the worker takes part in it, and the bands it
        // has taken of it and not yet reported.
        struct Share {
            std::uint32_t generation = 0;
            std::int32_t bands = 0;
            std::int64_t taken = 0;
            bool takesPart = false;
        };

        void workUntilNoBandsLeft(Share& share);
        void giveUpFrame(Share& share);
        void report(Share& share);

        std::int32_t index;
        std::uint16_t* output;
        CPUThreads* pool;
    };

private:
    friend class cpuThread;

    // Everything a worker needs to compute bands of one frame. The job of
    // the frame's precision holds the view already rounded to its type.
    struct Frame {
        std::uint32_t generation = 0;
        int activeWorkers = 0;  // workers 1..activeWorkers take part
        int precisionCode = 1;
        int fractalType = -1;
        BandLayout layout;
        BandJob<float> floatJob;
        BandJob<double> doubleJob;
        BandJob<long double> extendedJob;
    };

    Frame CurrentFrame();

    // Marks frame `generation` failed when it is still the current one.
    void MarkFailed(std::uint32_t generation);

    // Takes the next band of frame `generation` (or, with `all`, every band
    // not yet handed out, for an abandoned frame): returns how many, 0 when
    // that frame has none left or is no longer the current one; `first` is
    // the first band taken.
    std::int32_t TakeBands(std::uint32_t generation, std::int32_t bands, bool all,
                           std::int32_t& first);

    // False when worker `index` does not take part in the current frame: its
    // start token is handed on to a worker that does, and it sleeps until it
    // takes part again or the pool stops.
    bool TakesPart(int index);

    void SetActiveWorkers(int count);

    std::vector<std::thread> threads;
    int activeThreads = 1;                 // parkMutex
    std::atomic<bool> stop{false};
    std::atomic<bool> abandoned{false};    // sticky: set once, never cleared
    std::uint64_t width, height;
    std::uint64_t threadCount;
    std::uint16_t* output;
    KernelSet kernels;
    CWorkTracker tracker;

    std::mutex frameMutex;                 // frame, frameFailed and the coordinate tables
    Frame frame;
    // A worker gave up the current frame with bands of it unwritten; cleared
    // only when the next frame starts.
    bool frameFailed = false;
    // The plane coordinates of the current frame's columns and rows, which
    // its float or double jobs point to; filled by RunFrame, read by the
    // workers while they compute the frame.
    std::vector<float> floatColumns, floatRows;
    std::vector<double> doubleColumns, doubleRows;
    // The current frame's generation (high 32 bits) and its next band (low
    // 32 bits): a worker holding an older frame can never take a band.
    std::atomic<std::uint64_t> bandCursor{0};

    std::mutex parkMutex;                  // activeThreads
    std::condition_variable parkWake;
    std::vector<std::atomic<std::int64_t>> bandsTaken;
};
