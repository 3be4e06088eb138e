// Program-wide state of the compute engines: the image size and result
// buffer, the settings the dispatcher and the OpenCL thread read, the record
// queue, the shared-texture ring, and the dispatcher's signals and locks.
// Defined, in the program's static-initialization order, by the shell's
// state unit; the pool and the OpenCL objects are declared with their types
// (frame_buffer_pool.h, opencl_state.h).
//
// Guards: "main thread" state needs no lock; atomics are read by other
// threads while the main thread writes them; everything else names its lock.
//
// Lock order, outermost first; a thread holding one lock takes only locks
// further down:
// 1. fractalListMutex (the shell's record list; main thread).
// 2. computeFrameMutex: held through a whole frame step or kernel build.
// 3. One at a time: framesOutstandingMutex, pendingMutex,
//    benchmarkTimeMutex, the frame pool's lock (frame_buffer_pool.h), a
//    lock of the CPU pool (cpu_threads.h: its park, frame and work-tracker
//    locks, never two together), or interopMutex. Under interopMutex the
//    display also takes rectMutex (shown_frame_rect.h) and the lock of
//    sharedTextureReads.
// 4. Leaves, inside any of the above and holding nothing themselves:
//    rectMutex, the lock of sharedTextureReads, the lock of
//    kernelBuildState, and the message panel's lock (postMessage, also
//    from a frame step or a build).
// computeWakeMutex stands apart: it is taken with no other lock held and
//    nothing is taken under it; it guards only the dispatcher's hand-off
//    (compute_thread.h), held just around the wait and the flag writes.
// Waits made while computeFrameMutex is held, and why they end: the CPU
// pool's done signal (its workers take none of these locks); the shared
// texture wait of a device frame (the main thread clears its mark on a
// texture without taking computeFrameMutex, and never takes it while it
// holds a mark); the OpenCL device's own work.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "compute/fractal_record.h"
#include "compute/kernel_build_state.h"
#include "compute/shared_texture_reads.h"
#include "platform/semaphore.h"

struct GLFWwindow;
class CPUThreads;

// ---- Image size and result buffer --------------------------------------
extern std::uint64_t imageWidth;   // set before any other thread starts
extern std::uint64_t imageHeight;
extern std::unique_ptr<std::uint16_t[]> resultBuffer;   // 2 x w x h values

// ---- Settings (written on the main thread) -----------------------------
extern std::atomic<bool> cpuMode;
extern std::atomic<bool> syncMode;
extern std::atomic<bool> useDouble;
extern std::atomic<bool> useExtended;
extern bool useGL2;           // main thread; the GLSL display path is allowed
extern bool interopAllowed;   // main thread
extern std::atomic<bool> interopInUse;
extern std::atomic<bool> timingLogs;
extern std::atomic<int> cpuThreadCount;  // read by the dispatcher for each CPU frame
extern std::atomic<std::int64_t> clDeviceIndex;
extern std::atomic<bool> benchmarkMode;

// ---- Dispatcher and OpenCL thread state --------------------------------
extern CPUThreads* cpuThreads;               // set before the dispatcher starts
extern std::int64_t benchmarkTime;           // benchmarkTimeMutex; nanoseconds
// Frames the benchmark asked for and not yet timed (benchmarkTimeMutex):
// only these count into benchmarkTime, so a frame asked by anything else
// during a benchmark is computed but not counted.
extern int benchmarkFramesDue;
extern std::atomic<int> useDoubleKernel;
extern std::atomic<int> localWorkSize;     // side of the square work-groups (opencl_work_group.h)
// The build requests and whether kernels exist for the newest; its own
// lock, a leaf taken inside any of the above (kernel_build_state.h).
extern KernelBuildState kernelBuildState;
extern GLFWwindow* openCLWindow;             // hidden window; set before the OpenCL thread starts

// ---- Record queue -------------------------------------------------------
extern FractalRecord liveFractal;                   // pendingMutex
extern std::vector<FractalRecord> pendingFractals;  // pendingMutex; oldest first
extern int framesOutstanding;                       // framesOutstandingMutex
// Asks the dispatcher for one more frame: adds one to framesOutstanding
// under its lock. Any thread (defined with the frame step).
void requestOneMoreFrame();
// Drops every frame asked for and not yet computed: sets framesOutstanding
// to 0 under its lock. Any thread (defined with the frame step).
void cancelFrameRequests();

// ---- Shared-texture ring -------------------------------------------------
extern std::uint64_t interopIndex;           // interopMutex
inline constexpr std::uint64_t interopTextureCount = 2;  // textures in the ring
// Shared-texture frames finished (interopMutex), not an index: the
// dispatcher adds one per frame; the display reduces it modulo
// interopTextureCount, which leaves the slot of the newest finished frame,
// so a value other than the slot it showed means frames finished since.
extern std::uint64_t interopFramesFinished;
// Shared textures OpenGL may still read; its own lock, taken inside
// interopMutex when at all.
extern SharedTextureReads sharedTextureReads;

// The display's textures as the dispatcher sees them: whether the display
// has made its OpenGL objects yet, and the names of the shared textures the
// kernel writes. Points into the display's texture state, set before main.
struct DisplayTextures {
    const std::atomic<bool>* ready;
    const std::vector<unsigned int>* sharedNames;
};
extern const DisplayTextures displayTextures;

// Run by the main thread between the short waits of a synchronous frame
// (synchronous_frame.h): takes the window's close request, if one has come,
// and starts the program's close. Set by the shell, before main.
extern void (*const synchronousFrameWatch)();

// ---- Threads, locks and signals -----------------------------------------
// The dispatcher's hand-off (compute_thread.h): its pass request and the
// stop's hand-over are guarded by computeWakeMutex.
extern std::mutex computeWakeMutex;
extern std::condition_variable computeWake;
// Set under computeWakeMutex by stopDispatcher at shut-down. "Quit" and the
// window's close set it earlier without the lock: the frame step then
// stops, and the shut-down's own setting wakes the dispatcher.
extern std::atomic<bool> stopCompute;
extern std::atomic<bool> quitRequested;
extern platform::Semaphore buildSemaphore;
extern std::mutex computeFrameMutex;
extern std::mutex pendingMutex;
extern std::recursive_mutex framesOutstandingMutex;
extern std::recursive_mutex benchmarkTimeMutex;
extern std::recursive_mutex interopMutex;

// ---- Strings built before main ------------------------------------------
// The OpenCL kernel source: the variant writing a shared image, and the one
// writing a buffer (opencl_kernel_source.h).
extern const std::string kernelSourceImage;
extern const std::string kernelSourceBuffer;
extern const std::string clBufferTypeName;       // "ushort"
extern const std::string clBufferTypeMacro;      // "buffer_type"
extern const std::string clMaxPaletteMacro;      // "max_palette_value"
extern const std::string errSetKernelArg;
extern const std::string errEnqueueTask;
extern const std::string errReadBack;
extern const std::string errAcquireGL;
