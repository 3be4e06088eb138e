// The OpenCL thread and the kernel build: on request it creates the context
// (with OpenGL sharing when sharing is in use), the command queue, and from
// the kernel source a double program (devices with double support) and a
// float program, each with its kernel `do_work`. A program the device's
// compiler rejects is reported and leaves the kernels not ready, so the
// program can go on on the CPU; any other failing step ends the process
// with exit code 2 (context), 3 (queue), 4 (program) or 6 (kernel).
#pragma once
#include <string>

#include "compute/opencl_state.h"

// Main thread: a new build request (the kernels are not ready until it is
// built), posts "Compiling Kernels " to the status panel and wakes the
// OpenCL thread.
void requestKernelBuild();

// Main thread, before changing a setting that the kernels are built for
// (device, sharing): no frame runs on the device from here on until the
// build that the following requestKernelBuild asks for is ready, even when
// a build in progress ends meanwhile. Always followed by requestKernelBuild.
void holdKernels();

// Main thread: sets interopInUse to `sharing`; when `rebuild`, between
// holdKernels and requestKernelBuild, as a change of sharing needs.
void setInteropInUse(bool sharing, bool rebuild);

// Main thread: true, once, when the build that served the latest request
// failed because the compiler rejected the program. A failed build that a
// newer request has overtaken is not reported: that request builds again.
bool takeFailedKernelBuild();

// Body of the OpenCL thread: waits on buildSemaphore and builds on each
// pending request; returns once quitRequested is set.
void openCLThread();

// One build for the current settings (device, precision, sharing, image
// size) when a request waits, as the OpenCL thread runs it: holds
// computeFrameMutex, so it never overlaps a frame run. The kernels are
// ready after it when no newer request came and the build was not refused
// (then takeFailedKernelBuild tells the main thread).
void buildRequestedKernels();

// Build options: "-D TYPE=double  -D _USE_DOUBLE_WIN32 -D buffer_type=ushort
// -D max_palette_value=65535 -D group_side=16 " and the same for float
// without _USE_DOUBLE_WIN32.
std::string clBuildOptions(bool doublePass);

// What a build is made from.
struct KernelBuildSettings {
    OpenCLDeviceRecord device;  // the chosen device's record
    bool useDouble = false;
    bool interop = false;       // sharing requested (interopInUse)
    int width = 0, height = 0;
    std::string source;         // the image or the buffer variant
};

// Replaces the build objects of openCLState by a build from `settings`:
// releases the old objects, creates context, queue, programs and kernels.
// False when the compiler rejected a program: the failure, its code and
// the build log are on the console and the status panel, and no build
// object is left. Ends the process with 2, 3, 4 or 6 when another step
// fails.
bool buildKernels(const KernelBuildSettings& settings);
