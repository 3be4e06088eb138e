/*
 * Releases the OpenCL objects held in openCLState and looks up devices by list index. releaseState
 * drains the queue, then releases kernels, programs, the frame's memory objects, the queue and the
 * context in that order, and nulls every handle. The destructor calls it only while initialised;
 * releaseOpenCL calls it directly.
 */
#include "compute/opencl_state.h"

#include "compute/compute_state.h"

namespace {

template <typename Handle>
void releaseHandle(COpenCLState& s, cl_int (*release)(Handle), Handle handle)
{
    // Releasing a handle that was never made would only yield an error code.
    if (handle)
        s.lastError = release(handle);
}

void releaseState(COpenCLState& s)
{
    const platform::OpenCLApi* cl = s.api;
    if (!cl)
        return;
    if (s.queue) {
        // Flush and Finish let queued commands complete before the objects they use are released
        // below; lastError keeps only the most recent call's result.
        s.lastError = cl->Flush(s.queue);
        s.lastError = cl->Finish(s.queue);
    }
    releaseHandle(s, cl->ReleaseKernel, s.kernels[1]);
    releaseHandle(s, cl->ReleaseProgram, s.programs[1]);
    // The double-precision slot is released only when the device has doubles.
    if (s.deviceHasDouble) {
        releaseHandle(s, cl->ReleaseKernel, s.kernels[0]);
        releaseHandle(s, cl->ReleaseProgram, s.programs[0]);
    }
    if (s.buffersMade) {
        for (cl_mem& m : s.memObjects) {
            releaseHandle(s, cl->ReleaseMemObject, m);
            m = nullptr;
        }
        s.memObjects.clear();
        s.buffersMade = false;
    }
    releaseHandle(s, cl->ReleaseCommandQueue, s.queue);
    releaseHandle(s, cl->ReleaseContext, s.context);
    // Cleared so that a release is never repeated on stale handles.
    s.kernels[0] = s.kernels[1] = nullptr;
    s.programs[0] = s.programs[1] = nullptr;
    s.queue = nullptr;
    s.context = nullptr;
    s.initialised = false;
}

}  // namespace

COpenCLState::~COpenCLState()
{
    if (initialised)
        releaseState(*this);
}

const OpenCLDeviceRecord* listedDevice(std::int64_t index)
{
    const auto& devices = openCLState.devices;
    // The negative check comes first, so the unsigned cast cannot turn a negative index into a
    // large one.
    if (index < 0 || static_cast<std::uint64_t>(index) >= devices.size())
        return nullptr;
    return &devices[static_cast<std::size_t>(index)];
}

void releaseOpenCL() { releaseState(openCLState); }
