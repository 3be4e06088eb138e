#include "compute/opencl_build.h"

#include <GLFW/glfw3.h>

#include <cstdint>
#include <mutex>
#include <sstream>
#include <vector>

#include "compute/compute_state.h"
#include "compute/opencl_state.h"
#include "compute/opencl_work_group.h"
#include "platform/console.h"
#include "platform/fatal_exit.h"
#include "platform/native_handles.h"
#include "toolkit/message_overlay.h"

namespace {

// The longest piece of the build log the status panel shows; the console
// gets the whole log.
constexpr std::size_t panelLogLength = 160;

[[noreturn]] void buildFailed(const char* message, int code)
{
    platform::consoleLine(message);
    platform::fatalExit(code);
}

void createContext(const platform::OpenCLApi& cl, COpenCLState& s, cl_platform_id platformId,
                   bool sharing)
{
    std::vector<cl_context_properties> properties;
    if (sharing) {
        // The hidden window's GLX context and X display tie the OpenCL
        // context to the OpenGL objects it shares.
        const platform::NativeGLHandles gl = platform::nativeGLHandles(openCLWindow);
        properties = {platform::clGLContextProperty(),
                      reinterpret_cast<cl_context_properties>(gl.glContext),
                      platform::clGLDisplayProperty(),
                      reinterpret_cast<cl_context_properties>(gl.display)};
    } else {
        platform::consoleLine("Not using interop");
    }
    properties.push_back(CL_CONTEXT_PLATFORM);
    properties.push_back(reinterpret_cast<cl_context_properties>(platformId));
    properties.push_back(0);
    s.context = cl.CreateContext(properties.data(), 1, &s.device, nullptr, nullptr, &s.lastError);
    if (s.lastError != CL_SUCCESS || !s.context)
        buildFailed("Could not create context", 2);
    s.interop = sharing;
}

// The program's build log for the device; empty when there is none.
std::string buildLog(const platform::OpenCLApi& cl, const COpenCLState& s, cl_program program)
{
    size_t size = 0;
    if (cl.GetProgramBuildInfo(program, s.device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size) !=
        CL_SUCCESS)
        size = 0;
    if (size == 0)
        return "";
    std::vector<char> log(size + 1, '\0');
    cl.GetProgramBuildInfo(program, s.device, CL_PROGRAM_BUILD_LOG, size, log.data(), nullptr);
    return log.data();
}

// The log's first line that says something, cut to what the panel can show.
std::string firstLogLine(const std::string& log)
{
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (line.size() > panelLogLength)
            line = line.substr(0, panelLogLength) + "...";
        return line;
    }
    return "";
}

// The failure, its code and the build log on the console. The status panel
// shows only its three oldest lines, and "Compiling Kernels " is one of
// them, so it gets the same in one line, with the log's first line: the
// line saying what takes over still fits below it.
void reportFailedBuild(const platform::OpenCLApi& cl, const COpenCLState& s, cl_program program)
{
    const std::string failed = "Could not build program";
    const std::string code = "Error code " + std::to_string(s.lastError);
    const std::string log = buildLog(cl, s, program);
    platform::consoleLine(failed);
    platform::consoleLine(code);
    platform::consoleLine(log.empty() ? "Build log is nullptr" : log);

    std::string panel = failed + " (" + code + ")";
    const std::string first = firstLogLine(log);
    if (!first.empty())
        panel += ": " + first;
    postMessage(panel);
}

// False when the device's compiler rejects the program (reported here).
bool buildPass(const platform::OpenCLApi& cl, COpenCLState& s, int pass, const std::string& source)
{
    const char* text = source.c_str();
    const size_t length = source.size();
    s.programs[pass] = cl.CreateProgramWithSource(s.context, 1, &text, &length, &s.lastError);
    if (s.lastError != CL_SUCCESS || !s.programs[pass])
        buildFailed("Could not create program from source", 4);

    const std::string options = clBuildOptions(pass == 0);
    s.lastError = cl.BuildProgram(s.programs[pass], 1, &s.device, options.c_str(), nullptr, nullptr);
    if (s.lastError != CL_SUCCESS) {
        reportFailedBuild(cl, s, s.programs[pass]);
        return false;
    }

    s.kernels[pass] = cl.CreateKernel(s.programs[pass], "do_work", &s.lastError);
    if (s.lastError != CL_SUCCESS || !s.kernels[pass])
        buildFailed("Could not create kernel", 6);
    return true;
}

KernelBuildSettings currentBuildSettings()
{
    KernelBuildSettings settings;
    // Without a listed device the context cannot be made (exit code 2).
    if (const OpenCLDeviceRecord* device = listedDevice(clDeviceIndex))
        settings.device = *device;
    settings.useDouble = useDouble;
    settings.interop = interopInUse;
    settings.width = static_cast<int>(imageWidth);
    settings.height = static_cast<int>(imageHeight);
    settings.source = settings.interop ? kernelSourceImage : kernelSourceBuffer;
    return settings;
}

}  // namespace

std::string clBuildOptions(bool doublePass)
{
    std::string options = std::string("-D TYPE=") + (doublePass ? "double" : "float") + " ";
    if (doublePass)
        options += std::string(" -D ") + "_USE_DOUBLE_WIN32";
    options += " -D " + clBufferTypeMacro + "=" + clBufferTypeName + " ";
    options += "-D " + clMaxPaletteMacro + "=" + std::to_string(65535) + " ";
    options += std::string("-D ") + groupSideMacro + "=" + std::to_string(widestGroupSide) + " ";
    return options;
}

void holdKernels()
{
    // A request without a wake-up: a build in progress ends not ready, and
    // the following requestKernelBuild wakes the build that serves both.
    kernelBuildState.request();
}

void setInteropInUse(bool sharing, bool rebuild)
{
    if (rebuild)
        holdKernels();
    interopInUse = sharing;
    if (rebuild)
        requestKernelBuild();
}

void requestKernelBuild()
{
    kernelBuildState.request();
    // Posted before the OpenCL thread is woken, so a build that fails at
    // once reports below this line, not above it.
    postMessage(std::string("Compiling Kernels ") + (interopInUse ? " (with interop)" : ""));
    buildSemaphore.release();
}

bool takeFailedKernelBuild() { return kernelBuildState.takeRefusal(); }

bool buildKernels(const KernelBuildSettings& settings)
{
    COpenCLState& s = openCLState;
    if (!s.api)
        buildFailed("Could not create context", 2);
    const platform::OpenCLApi& cl = *s.api;

    if (s.initialised)
        releaseOpenCL();
    s.initialised = false;
    s.width = settings.width;
    s.height = settings.height;
    s.device = settings.device.id;
    // The settings carry the device's whole record (an empty one when no
    // device is listed at the chosen index: no platform, double or sharing).
    s.deviceHasDouble = settings.device.hasDouble;
    s.interop = false;
    createContext(cl, s, settings.device.platform, settings.interop && settings.device.glSharing);

    s.queue = cl.CreateCommandQueue(s.context, s.device, 0, &s.lastError);
    if (s.lastError != CL_SUCCESS || !s.queue)
        buildFailed("Could not create command queue", 3);

    // The double pass only on a device with double support.
    for (int pass = s.deviceHasDouble ? 0 : 1; pass < 2; ++pass) {
        if (!buildPass(cl, s, pass, settings.source)) {
            releaseOpenCL();
            return false;
        }
    }
    // Without double support kernels[0] is null (the release clears every
    // handle), and null kernels limit nothing.
    localWorkSize = fittingGroupSide(cl, s.device, s.kernels, 2);
    s.initialised = true;
    return true;
}

void buildRequestedKernels()
{
    // A frame run never sees objects being released or half built.
    std::lock_guard<std::mutex> lock(computeFrameMutex);
    // Taken before the settings are read: a request made from here on is
    // served by the next build, which reads the settings after it.
    const std::uint64_t served = kernelBuildState.take();
    if (served == 0)
        return;
    const KernelBuildSettings settings = currentBuildSettings();

    // Fixed log text ("precison" included), printed for every build.
    platform::consoleLine("OpenCL double precison on " + settings.device.name);
    useDoubleKernel = settings.useDouble ? 1 : 0;
    if (openCLWindow)
        glfwMakeContextCurrent(openCLWindow);
    // Ready only when no newer request came meanwhile; a refusal leaves
    // the kernels not ready and the main thread moves to the CPU.
    kernelBuildState.finish(served, buildKernels(settings));
}

void openCLThread()
{
    for (;;) {
        if (quitRequested)
            return;
        buildSemaphore.acquire();
        // The shut-down's token: no build on the way out.
        if (quitRequested)
            return;
        // A token whose request an earlier build took builds nothing.
        buildRequestedKernels();
    }
}
