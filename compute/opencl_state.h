// The program-wide OpenCL state: the device list and the objects of the
// current kernel build (context, queue, programs, kernels, the frame run's
// memory objects). One instance, `openCLState`, declared at the end.
//
// Thread use: the device list is filled on the main thread before the other
// threads start and only read afterwards. The build objects are written by
// the OpenCL thread's build and by the frame run, which never overlap (both
// hold computeFrameMutex).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/opencl_loader.h"

// One OpenCL device as enumerated.
struct OpenCLDeviceRecord {
    cl_device_id id = nullptr;
    std::string name;        // "<name>:<version>" without leading blanks
    bool hasDouble = false;  // extensions mention cl_khr_fp64
    bool glSharing = false;  // extensions mention cl_khr_gl_sharing
    cl_platform_id platform = nullptr;
    cl_device_type type = 0;
};

class COpenCLState {
public:
    COpenCLState() = default;
    // Releases the build objects when they exist.
    ~COpenCLState();
    COpenCLState(const COpenCLState&) = delete;
    COpenCLState& operator=(const COpenCLState&) = delete;

    int width = 0;
    int height = 0;
    bool initialised = false;
    bool interop = false;
    bool buffersMade = false;
    std::vector<OpenCLDeviceRecord> devices;
    bool deviceHasDouble = false;
    cl_device_id device = nullptr;
    cl_context context = nullptr;
    cl_command_queue queue = nullptr;
    std::vector<cl_mem> memObjects;
    cl_program programs[2] = {nullptr, nullptr};  // [0] double, [1] float
    cl_kernel kernels[2] = {nullptr, nullptr};
    cl_int lastError = 0;

    // The OpenCL entry points; null until the library has been loaded.
    // Set on the main thread before the other threads start.
    const platform::OpenCLApi* api = nullptr;
};

// The device listed at `index` in openCLState, or null when none is.
const OpenCLDeviceRecord* listedDevice(std::int64_t index);

// Releases every OpenCL object of openCLState and clears `initialised`.
void releaseOpenCL();

// OpenCL devices and the objects of the current kernel build.
extern COpenCLState openCLState;
