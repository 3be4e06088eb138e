/*
 * Runs one frame of the built kernel for a fractal record on the OpenCL device, working on the
 * shared openCLState. The first run after a build makes the memory objects and marks them made:
 * one per OpenGL texture when sharing, otherwise a single 16-bit buffer copied from the host
 * image. Each run then acquires the shared texture when sharing, sets the kernel's twelve
 * arguments in float or double, and enqueues a width by height range in square groups. Finally it
 * either releases the texture and waits, or reads the buffer back into the host image. Failing
 * steps are reported and the frame goes on; only failed memory object creation ends the process.
 */
#include "compute/opencl_frame.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>

#include "compute/compute_state.h"
#include "compute/opencl_state.h"
#include "compute/opencl_errors.h"
#include "compute/opencl_work_group.h"
#include "platform/console.h"
#include "platform/fatal_exit.h"
#include "toolkit/message_overlay.h"

namespace {

void reportOnBoth(const std::string& text)
{
    platform::consoleLine(text);
    postMessage(text);
}

// The memory objects of a build, made by its first frame run; exit code 7
// when they cannot be made.
void makeMemoryObjects(const platform::OpenCLApi& cl, COpenCLState& s, std::uint16_t* host,
                       const std::vector<unsigned int>& textures)
{
    // One memory object per texture, pushed in texture order even when its creation fails, so
    // memObjects[i] belongs to textures[i]. lastError becomes the bitwise OR of all codes. It is
    // nonzero when any creation failed, but with two different failures it is not necessarily one
    // of them, so the name printed below can read as unknown.
    if (s.interop) {
        cl_int all = 0;
        for (unsigned int texture : textures) {
            cl_int code = 0;
            cl_mem m = cl.CreateFromGLTexture2D(s.context, CL_MEM_WRITE_ONLY, GL_TEXTURE_2D, 0,
                                                texture, &code);
            s.memObjects.push_back(m);
            if (code != 0)
                platform::consoleLine("clCreateFromGLTexture2D returned " + std::to_string(code) +
                                      " " + clErrorName(code));
            all |= code;
        }
        s.lastError = all;
    } else {
        // Two bytes per pixel for the 16-bit values: 640 by 480 gives 614400 bytes.
        // CL_MEM_COPY_HOST_PTR fills the new buffer from host at creation.
        const size_t bytes = static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 2;
        cl_int code = 0;
        s.memObjects.push_back(
            cl.CreateBuffer(s.context, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, bytes, host, &code));
        s.lastError = code;
    }
    if (s.lastError != 0) {
        platform::consoleLine(std::string("Could not create memory buffer") +
                              (s.interop ? " (from texture): " : ": "));
        platform::consoleLine(clErrorName(s.lastError));
        platform::fatalExit(7);
    }
    // Only reached on success; the flag keeps later frames of this build on the same objects.
    s.buffersMade = true;
}

template <typename T>
cl_int setArguments(const platform::OpenCLApi& cl, COpenCLState& s, cl_kernel kernel, int type,
                    const FractalRecord& record, cl_mem target)
{
    const T values[7] = {static_cast<T>(record.xMin), static_cast<T>(record.xMax),
                         static_cast<T>(record.yMin), static_cast<T>(record.yMax),
                         static_cast<T>(record.cx),   static_cast<T>(record.cy),
                         static_cast<T>(record.maxSizeSquared)};
    const cl_int width = s.width, height = s.height, maxIters = record.maxIters, kernelType = type;
    // Each call overwrites lastError, so after the twelve calls it holds only the result for
    // argument 11; an earlier failure shows only as its console line. The indices follow the
    // do_work parameter order: sizes, seven reals, iteration limit, target, type.
    auto set = [&](cl_uint index, size_t size, const void* value) {
        s.lastError = cl.SetKernelArg(kernel, index, size, value);
        checkCLError(s.lastError, "clSetKernelArg");
    };
    set(0, sizeof width, &width);
    set(1, sizeof height, &height);
    for (cl_uint i = 0; i < 7; ++i)
        set(2 + i, sizeof(T), &values[i]);
    set(9, sizeof maxIters, &maxIters);
    set(10, sizeof target, &target);
    set(11, sizeof kernelType, &kernelType);
    return s.lastError;
}

}  // namespace

void computeFrameCL(int type, std::uint16_t* host, const std::vector<unsigned int>& textures,
                    int useDouble, const FractalRecord& record, std::size_t index)
{
    COpenCLState& s = openCLState;
    // Checked against the texture list in both modes, so an index past it returns with nothing
    // run, even in buffer mode where only the single buffer is used.
    if (index >= textures.size()) {
        // "texure" is the fixed log text: keep it so.
        platform::consoleLine("Error texture Id goes beyond bounds of texure buffer. Id is " +
                              std::to_string(index) +
                              ", num textures is : " + std::to_string(s.memObjects.size()));
        return;
    }
    if (!s.api)
        return;  // no OpenCL library: there is no device to run on
    const platform::OpenCLApi& cl = *s.api;
    // A read-back needs a host image: without one nothing can receive it.
    if (!s.interop && !host) {
        platform::consoleLine("No host image for the OpenCL read-back");
        return;
    }
    if (!s.buffersMade)
        makeMemoryObjects(cl, s, host, textures);

    // In buffer mode every index writes the one buffer.
    cl_mem target = s.interop ? s.memObjects[index] : s.memObjects[0];
    cl_int acquired = 0;
    if (s.interop) {
        // Frames run on threads without an OpenGL context (the dispatcher,
        // or a synchronous frame's own thread), so OpenGL's work cannot be
        // finished here: wait until the frame drawing has finished reading
        // the texture.
        sharedTextureReads.waitUntilNoLongerRead(index);
        acquired = cl.EnqueueAcquireGLObjects(s.queue, 1, &target, 0, nullptr, nullptr);
        s.lastError = acquired;
        checkCLError(acquired, "clEnqueueAcquireGLObjects");
    }

    // kernels[0] is the double kernel and kernels[1] the float one, matching the argument type
    // chosen below.
    cl_kernel kernel = s.kernels[useDouble ? 0 : 1];
    const cl_int lastArg = useDouble ? setArguments<double>(cl, s, kernel, type, record, target)
                                     : setArguments<float>(cl, s, kernel, type, record, target);
    if (lastArg != 0)
        reportOnBoth(errSetKernelArg);

    const size_t global[2] = {static_cast<size_t>(s.width), static_cast<size_t>(s.height)};
    // The configured group side is clamped into 1..widestGroupSide and used for both dimensions: 0
    // becomes 1, and a value above the limit becomes the limit.
    const size_t side = static_cast<size_t>(std::clamp(localWorkSize.load(), 1, widestGroupSide));
    const size_t local[2] = {side, side};
    // A failed acquire is reported only here, and the kernel is still enqueued.
    if (s.interop && acquired != 0)
        reportOnBoth(errAcquireGL);

    s.lastError = cl.EnqueueNDRangeKernel(s.queue, kernel, 2, nullptr, global, local, 0, nullptr,
                                          nullptr);
    if (s.lastError != 0)
        reportOnBoth(errEnqueueTask + ": Error Code " + std::to_string(s.lastError));

    if (s.interop) {
        // Waits for the kernel to finish writing the texture before the release is enqueued.
        s.lastError = cl.Finish(s.queue);
        checkCLError(s.lastError, "clFinish");
        s.lastError = cl.EnqueueReleaseGLObjects(s.queue, 1, &target, 0, nullptr, nullptr);
        checkCLError(s.lastError, "clEnqueueReleaseGLObjects");
        // The display draws this texture next: the release must be complete.
        s.lastError = cl.Finish(s.queue);
        checkCLError(s.lastError, "clFinish");
    } else {
        const size_t bytes = static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 2;
        // CL_TRUE makes the read blocking, so host holds the whole image when the call returns.
        s.lastError = cl.EnqueueReadBuffer(s.queue, target, CL_TRUE, 0, bytes, host, 0, nullptr,
                                           nullptr);
        if (s.lastError != 0)
            reportOnBoth(errReadBack + ": Error Code " + std::to_string(s.lastError));
    }
}
