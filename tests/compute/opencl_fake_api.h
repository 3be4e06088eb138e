// A scripted OpenCL implementation for tests: platforms and devices with
// chosen texts, and frame-run calls that record what they were asked and
// fail where a test says so. Install it with `openCLState.api = &fake.api`.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "compute/opencl_state.h"
#include "platform/opencl_loader.h"

namespace fakecl {

// One scripted device. GetDeviceIDs hands out the address of this struct inside world.platforms as
// its cl_device_id, so adding or removing platforms or devices after the IDs are handed out leaves
// those IDs dangling.
struct Device {
    std::string name, version, extensions;
    cl_ulong memory = 0;
    cl_device_type type = CL_DEVICE_TYPE_GPU;
    size_t maxWorkGroup = 1024;        // CL_DEVICE_MAX_WORK_GROUP_SIZE
    std::vector<size_t> maxItemSizes{};  // empty: 1024 x 1024 x 64 (1 x 1024 x 64 on an accelerator)
};

struct Platform {
    std::string name;  // empty: the platform reports no name text
    std::vector<Device> devices;
};

// The calls of one frame run, in order, as short texts ("arg 3", "acquire 1").
struct World {
    std::vector<Platform> platforms;
    // -1 means no argument fails, because real indices are never negative. For example, failArg 2
    // makes only "arg 2 ..." return argError.
    int failArg = -1;             // clSetKernelArg index that fails
    cl_int argError = CL_INVALID_ARG_VALUE;
    cl_int enqueueError = CL_SUCCESS;
    cl_int readError = CL_SUCCESS;
    cl_int acquireError = CL_SUCCESS;
    cl_int createError = CL_SUCCESS;
    // Build steps that fail: context, queue, program, build, kernel.
    cl_int contextError = CL_SUCCESS, queueError = CL_SUCCESS, programError = CL_SUCCESS,
           buildError = CL_SUCCESS, kernelError = CL_SUCCESS;
    std::string buildFailsOn;  // non-empty: buildError only for options that contain it
    std::string buildLog;
    // Key/value pairs copied flat, followed by the closing 0, so a test can compare them with the
    // list the code under test passed.
    std::vector<cl_context_properties> contextProperties;  // of the last context
    std::vector<std::string> calls;
    // Only the first two local sizes are kept. They are recorded even when the enqueue is then
    // refused.
    std::vector<size_t> localSize;  // of the last enqueue
    size_t kernelWorkGroup = 1024;  // CL_KERNEL_WORK_GROUP_SIZE of every kernel
    // While this is null, EnqueueNDRangeKernel checks only kernelWorkGroup. It is set even when
    // queue creation fails.
    cl_device_id queueDevice = nullptr;  // of the last command queue
};

// One inline world is shared by every translation unit of the test binary. Each test scripts it
// and detach resets it to these defaults.
inline World world;

// Follows the OpenCL query convention: sizeRet gets the length plus the terminator, and at most
// size bytes are copied. For example, "GPU" with size 2 copies "GP" without a terminator and
// reports 4.
inline void setText(const std::string& text, size_t size, void* value, size_t* sizeRet)
{
    if (sizeRet)
        *sizeRet = text.size() + 1;
    if (value && size > 0)
        std::memcpy(value, text.c_str(), std::min(size, text.size() + 1));
}

// These undo the casts in GetPlatformIDs and GetDeviceIDs, so they are only valid for handles made
// from the current world.
inline Platform& platformOf(cl_platform_id id) { return *reinterpret_cast<Platform*>(id); }
inline Device& deviceOf(cl_device_id id) { return *reinterpret_cast<Device*>(id); }

inline cl_int GetPlatformIDs(cl_uint n, cl_platform_id* ids, cl_uint* count)
{
    // The count is written before the empty check, so with no platforms the caller sees 0 together
    // with the error code.
    if (count)
        *count = static_cast<cl_uint>(world.platforms.size());
    if (world.platforms.empty())
        return -1001;  // the ICD loader's "no platform"
    // Copies at most n IDs. With n 1 and three platforms, only the first is written, while count
    // still reports 3.
    for (cl_uint i = 0; ids && i < n && i < world.platforms.size(); ++i)
        ids[i] = reinterpret_cast<cl_platform_id>(&world.platforms[i]);
    return CL_SUCCESS;
}

// The info selector is ignored, so every platform query answers with the name.
inline cl_int GetPlatformInfo(cl_platform_id p, cl_platform_info, size_t size, void* value,
                              size_t* sizeRet)
{
    const std::string& name = platformOf(p).name;
    if (name.empty()) {
        if (sizeRet)
            *sizeRet = 0;
        return CL_INVALID_VALUE;
    }
    setText(name, size, value, sizeRet);
    return CL_SUCCESS;
}

// The device type filter is ignored, so every device of the platform is listed whatever type is
// asked for.
inline cl_int GetDeviceIDs(cl_platform_id p, cl_device_type, cl_uint n, cl_device_id* ids,
                           cl_uint* count)
{
    auto& devices = platformOf(p).devices;
    if (devices.empty())
        return CL_DEVICE_NOT_FOUND;  // leaves the count untouched
    if (count)
        *count = static_cast<cl_uint>(devices.size());
    for (cl_uint i = 0; ids && i < n && i < devices.size(); ++i)
        ids[i] = reinterpret_cast<cl_device_id>(&devices[i]);
    return CL_SUCCESS;
}

inline cl_int GetDeviceInfo(cl_device_id d, cl_device_info what, size_t size, void* value,
                            size_t* sizeRet)
{
    const Device& dev = deviceOf(d);
    // Integer queries copy without checking value or size, so callers must pass a buffer at least
    // as large as the field.
    switch (what) {
    case CL_DEVICE_NAME: setText(dev.name, size, value, sizeRet); return CL_SUCCESS;
    case CL_DEVICE_VERSION: setText(dev.version, size, value, sizeRet); return CL_SUCCESS;
    case CL_DEVICE_EXTENSIONS: setText(dev.extensions, size, value, sizeRet); return CL_SUCCESS;
    case CL_DEVICE_GLOBAL_MEM_SIZE: std::memcpy(value, &dev.memory, sizeof dev.memory); return 0;
    case CL_DEVICE_TYPE: std::memcpy(value, &dev.type, sizeof dev.type); return CL_SUCCESS;
    case CL_DEVICE_MAX_WORK_GROUP_SIZE:
        std::memcpy(value, &dev.maxWorkGroup, sizeof dev.maxWorkGroup);
        return CL_SUCCESS;
    // With no scripted sizes, an accelerator reports {1, 1024, 64}, which is 24 bytes where size_t
    // is 8 bytes. A smaller buffer gets only its leading entries.
    case CL_DEVICE_MAX_WORK_ITEM_SIZES: {
        const std::vector<size_t> sizes =
            !dev.maxItemSizes.empty()
                ? dev.maxItemSizes
                : std::vector<size_t>{dev.type == CL_DEVICE_TYPE_ACCELERATOR ? 1u : 1024u, 1024, 64};
        const size_t bytes = sizes.size() * sizeof(size_t);
        if (sizeRet)
            *sizeRet = bytes;
        if (value)
            std::memcpy(value, sizes.data(), std::min(size, bytes));
        return CL_SUCCESS;
    }
    default: return CL_INVALID_VALUE;
    }
}

// Distinct non-null handles for the objects a frame run uses.
inline int handles[8];
// Index use: 0 is the buffer, 1 to 4 are textures, 5 the context, 6 the queue, and 7 both the
// program and the kernel.
template <typename H>
H handle(int i) { return reinterpret_cast<H>(&handles[i]); }

// Returns null and stores createError when that is non-zero. The caller's err pointer must be
// non-null.
inline cl_mem CreateBuffer(cl_context, cl_mem_flags, size_t, void*, cl_int* err)
{
    world.calls.push_back("buffer");
    *err = world.createError;
    return world.createError ? nullptr : handle<cl_mem>(0);
}

inline cl_mem CreateFromGLTexture2D(cl_context, cl_mem_flags, cl_GLenum, cl_GLint, cl_GLuint tex,
                                    cl_int* err)
{
    world.calls.push_back("texture " + std::to_string(tex));
    *err = world.createError;
    // Texture names map onto handles 1 to 4. For example, texture 6 gives 1 + 6 % 4 = handle 3,
    // the same handle as texture 2.
    return world.createError ? nullptr : handle<cl_mem>(1 + static_cast<int>(tex % 4));
}

// Turns a handle back into its slot index so the recorded calls can name which object was passed.
inline int memIndex(cl_mem m) { return static_cast<int>(reinterpret_cast<int*>(m) - handles); }

inline cl_int EnqueueAcquireGLObjects(cl_command_queue, cl_uint n, const cl_mem* m, cl_uint,
                                      const cl_event*, cl_event*)
{
    // Records the count and only the first object, for example "acquire 1 3". Acquire can be
    // scripted to fail; release always succeeds.
    world.calls.push_back("acquire " + std::to_string(n) + " " + std::to_string(memIndex(*m)));
    return world.acquireError;
}

inline cl_int EnqueueReleaseGLObjects(cl_command_queue, cl_uint n, const cl_mem* m, cl_uint,
                                      const cl_event*, cl_event*)
{
    world.calls.push_back("release " + std::to_string(n) + " " + std::to_string(memIndex(*m)));
    return CL_SUCCESS;
}

inline cl_int SetKernelArg(cl_kernel, cl_uint index, size_t size, const void*)
{
    // Records the index and byte size, for example "arg 3 8".
    world.calls.push_back("arg " + std::to_string(index) + " " + std::to_string(size));
    return static_cast<int>(index) == world.failArg ? world.argError : CL_SUCCESS;
}

// Refuses a group beyond the kernel's limit or, for a queue made here, the
// device's, as a real device does.
inline cl_int EnqueueNDRangeKernel(cl_command_queue, cl_kernel, cl_uint, const size_t*,
                                   const size_t*, const size_t* local, cl_uint, const cl_event*,
                                   cl_event*)
{
    world.calls.push_back("enqueue");
    // local must point at two or more sizes; a null local is not handled.
    world.localSize.assign(local, local + 2);
    if (world.enqueueError != CL_SUCCESS)
        return world.enqueueError;
    // The limit is the smaller of the kernel and device limits. With kernelWorkGroup 1024 and
    // device maxWorkGroup 256, 16x16 passes while 32x16 = 512 is refused.
    size_t limit = world.kernelWorkGroup, width = local[0], height = local[1];
    if (world.queueDevice) {
        const Device& dev = deviceOf(world.queueDevice);
        limit = std::min(limit, dev.maxWorkGroup);
        size_t sizes[2] = {0, 0};
        // The two-entry buffer takes only the x and y limits. On a default accelerator, x is 1, so
        // any width above 1 fails with CL_INVALID_WORK_ITEM_SIZE.
        GetDeviceInfo(world.queueDevice, CL_DEVICE_MAX_WORK_ITEM_SIZES, sizeof sizes, sizes, nullptr);
        if (width > sizes[0] || height > sizes[1])
            return CL_INVALID_WORK_ITEM_SIZE;
    }
    return width * height > limit ? CL_INVALID_WORK_GROUP_SIZE : CL_SUCCESS;
}

inline cl_int EnqueueReadBuffer(cl_command_queue, cl_mem, cl_bool, size_t, size_t, void*, cl_uint,
                                const cl_event*, cl_event*)
{
    world.calls.push_back("read");
    return world.readError;
}

inline cl_context CreateContext(const cl_context_properties* properties, cl_uint,
                                const cl_device_id*,
                                void(CL_CALLBACK*)(const char*, const void*, size_t, void*), void*,
                                cl_int* err)
{
    world.contextProperties.clear();
    // Walks pairs until a zero key. Null properties leave just the closing 0.
    for (const cl_context_properties* p = properties; p && *p; p += 2)
        world.contextProperties.insert(world.contextProperties.end(), {p[0], p[1]});
    world.contextProperties.push_back(0);
    *err = world.contextError;
    return world.contextError ? nullptr : handle<cl_context>(5);
}

inline cl_command_queue CreateCommandQueue(cl_context, cl_device_id device,
                                           cl_command_queue_properties, cl_int* err)
{
    // The device is remembered so later enqueues apply its work-group and item-size limits.
    world.queueDevice = device;
    *err = world.queueError;
    return world.queueError ? nullptr : handle<cl_command_queue>(6);
}

inline cl_program CreateProgramWithSource(cl_context, cl_uint, const char**, const size_t*,
                                          cl_int* err)
{
    *err = world.programError;
    return world.programError ? nullptr : handle<cl_program>(7);
}

inline cl_int BuildProgram(cl_program, cl_uint, const cl_device_id*, const char* options,
                           void(CL_CALLBACK*)(cl_program, void*), void*)
{
    // options must be non-null, since it is turned into a std::string and appended to "build ".
    world.calls.push_back(std::string("build ") + options);
    // With buildFailsOn set, only options containing it get buildError. For example, buildFailsOn
    // "-DFAST" lets "-DSLOW" build and fails "-DFAST -DX".
    if (!world.buildFailsOn.empty() && std::string(options).find(world.buildFailsOn) == std::string::npos)
        return CL_SUCCESS;
    return world.buildError;
}

inline cl_int GetProgramBuildInfo(cl_program, cl_device_id, cl_program_build_info, size_t size,
                                  void* value, size_t* sizeRet)
{
    // An empty scripted log reports size 0 and still succeeds, so callers see no log text at all.
    if (world.buildLog.empty()) {
        if (sizeRet)
            *sizeRet = 0;
        return CL_SUCCESS;
    }
    setText(world.buildLog, size, value, sizeRet);
    return CL_SUCCESS;
}

inline cl_kernel CreateKernel(cl_program, const char* name, cl_int* err)
{
    world.calls.push_back(std::string("kernel ") + name);
    *err = world.kernelError;
    // Records the kernel name, for example "kernel blur", before applying kernelError.
    return world.kernelError ? nullptr : handle<cl_kernel>(7);
}

inline cl_int GetKernelWorkGroupInfo(cl_kernel, cl_device_id, cl_kernel_work_group_info what,
                                     size_t, void* value, size_t* sizeRet)
{
    // Only the work-group size query is answered. value must be non-null and hold a size_t.
    if (what != CL_KERNEL_WORK_GROUP_SIZE)
        return CL_INVALID_VALUE;
    std::memcpy(value, &world.kernelWorkGroup, sizeof world.kernelWorkGroup);
    if (sizeRet)
        *sizeRet = sizeof world.kernelWorkGroup;
    return CL_SUCCESS;
}

// Finish is recorded so tests can see where a frame run waits; Flush and the Release calls leave
// no trace.
inline cl_int Finish(cl_command_queue)
{
    world.calls.push_back("finish");
    return CL_SUCCESS;
}
inline cl_int Flush(cl_command_queue) { return CL_SUCCESS; }
template <typename H>
cl_int Release(H) { return CL_SUCCESS; }

// The table starts value-initialized, so any entry point not assigned below stays null.
inline platform::OpenCLApi makeApi()
{
    platform::OpenCLApi api{};
    api.GetPlatformIDs = GetPlatformIDs;
    api.GetPlatformInfo = GetPlatformInfo;
    api.GetDeviceIDs = GetDeviceIDs;
    api.GetDeviceInfo = GetDeviceInfo;
    api.CreateContext = CreateContext;
    api.CreateCommandQueue = CreateCommandQueue;
    api.CreateProgramWithSource = CreateProgramWithSource;
    api.BuildProgram = BuildProgram;
    api.GetProgramBuildInfo = GetProgramBuildInfo;
    api.CreateKernel = CreateKernel;
    api.GetKernelWorkGroupInfo = GetKernelWorkGroupInfo;
    api.CreateBuffer = CreateBuffer;
    api.CreateFromGLTexture2D = CreateFromGLTexture2D;
    api.EnqueueAcquireGLObjects = EnqueueAcquireGLObjects;
    api.EnqueueReleaseGLObjects = EnqueueReleaseGLObjects;
    api.SetKernelArg = SetKernelArg;
    api.EnqueueNDRangeKernel = EnqueueNDRangeKernel;
    api.EnqueueReadBuffer = EnqueueReadBuffer;
    api.Flush = Flush;
    api.Finish = Finish;
    api.ReleaseMemObject = Release<cl_mem>;
    api.ReleaseKernel = Release<cl_kernel>;
    api.ReleaseProgram = Release<cl_program>;
    api.ReleaseCommandQueue = Release<cl_command_queue>;
    api.ReleaseContext = Release<cl_context>;
    return api;
}

// One shared, read-only table built at static initialization. Tests point openCLState.api at its
// address.
inline const platform::OpenCLApi api = makeApi();

// Forgets the scripted frame-run objects a test left in openCLState, puts
// back the entry points it replaced and empties the scripted world.
inline void detach(const platform::OpenCLApi* previous)
{
    // The frame-run state is cleared before the previous entry points come back, so no handle made
    // here stays in openCLState alongside them.
    openCLState.memObjects.clear();
    openCLState.buffersMade = false;
    openCLState.interop = false;
    openCLState.kernels[0] = openCLState.kernels[1] = nullptr;
    openCLState.api = previous;
    // Resets every scripted error to success, failArg to -1, the limits to 1024, and the recorded
    // calls to empty, ready for the next test.
    world = {};
}

}  // namespace fakecl
