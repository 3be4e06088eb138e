#include "app/startup.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include "app/benchmark_option.h"
#include "app/command_line.h"
#include "app/device_choice.h"
#include "app/frame_loop.h"
#include "app/fractal_files.h"
#include "app/fractal_list.h"
#include "app/input_callbacks.h"
#include "app/lifecycle_callbacks.h"
#include "app/device_list.h"
#include "app/menu_tree.h"
#include "app/shutdown.h"
#include "app/state.h"
#include "compute/compute_thread.h"
#include "compute/cpu_threads.h"
#include "compute/opencl_build.h"
#include "compute/opencl_devices.h"
#include "compute/synchronous_frame.h"
#include "display/gl_extensions.h"
#include "display/palette.h"
#include "display/reshape.h"
#include "display/window_title.h"
#include "platform/console.h"
#include "platform/display_errors.h"
#include "platform/fatal_exit.h"
#include "toolkit/message_overlay.h"

namespace {

void allocateImageStorage()
{
    const std::uint64_t pixels = imageWidth * imageHeight;
    // Zeroed where frames are read, so nothing ever shows or uploads
    // uninitialized memory. The image buffers' second halves are room no
    // frame uses: left unwritten, they cost no memory.
    paletteBuild = std::make_unique<std::uint16_t[]>(paletteValueCount);
    livePalette = std::make_unique<std::uint16_t[]>(paletteValueCount);
    resultBuffer.reset(new std::uint16_t[2 * pixels]);
    std::fill_n(resultBuffer.get(), pixels, std::uint16_t(0));
    displayBuffer.reset(new std::uint16_t[2 * pixels]);
    std::fill_n(displayBuffer.get(), pixels, std::uint16_t(0));
    for (auto& host : interopBuffers)
        host = makeHostImage(8 * pixels);
}

void requestTenBitHints(bool tenBit)
{
    if (!tenBit)
        return;
    glfwWindowHint(GLFW_RED_BITS, 10);
    glfwWindowHint(GLFW_GREEN_BITS, 10);
    glfwWindowHint(GLFW_BLUE_BITS, 10);
    glfwWindowHint(GLFW_ALPHA_BITS, 2);
    std::cout << "Set RGBA mode 10:10:10:2" << std::endl;
}

[[noreturn]] void cannotCreateWindow()
{
    std::cout << "Could not create window. Aborting" << std::endl;
    glfwTerminate();
    platform::fatalExit(100);
}

void loadShaderEntryPointsIfPresent(bool& shadersAvailable)
{
    if (!shaderExtensionsSupported()) {
        std::cout << "OpenGL Shading Language extensions not available" << std::endl;
        shadersAvailable = false;
        return;
    }
    zgl::loadShaderEntryPoints();
    shadersAvailable = true;
}

// Loads the set of --bench:. A set that cannot be loaded leaves nothing to
// step through: the benchmark is called off, so the program runs as started
// without --bench:, on the catalogue's Mandelbrot.
bool loadBenchmarkSet(const std::filesystem::path& benchFile, const SettingsWithoutBenchmark& plain)
{
    if (loadFractals(benchFile))
        return true;
    std::cout << "Benchmark cancelled: no fractal set to run" << std::endl;
    callOffBenchmarkOption(plain);
    return false;
}

// The file dialogs start where the user started the program; the font
// loading later moves the working directory to the program's folder.
void rememberStartFolder()
{
    std::error_code ec;
    fileDialogFolder = std::filesystem::current_path(ec);
}

// The image size, rounded up to multiples of 8, and the thread count. The
// buffers, the device probe and the worker pool all depend on these.
void sizeImageAndThreads()
{
    imageWidth = (imageWidth + 7) & ~std::uint64_t(7);
    imageHeight = (imageHeight + 7) & ~std::uint64_t(7);
    maxCPUThreads = static_cast<int>(std::thread::hardware_concurrency());
    cpuThreadCount = maxCPUThreads;
    clDeviceIndex = -1;
}

// The command line, then the compute device and precision it leaves. The
// command line ends the process itself for --list, --help and an invalid
// --deviceN; it needs the device list and the worker pool in place.
std::filesystem::path readCommandLineAndChooseDevice(int argc, char** argv,
                                                     SettingsWithoutBenchmark* plain)
{
    bool precisionForced = false;
    std::filesystem::path benchFile;
    const CommandLineSettings before = CommandLineSettings::current();
    parseCommandLine(argc, argv, &precisionForced, &benchFile);
    if (benchmarkMode)
        *plain = parseWithoutBenchmark(argc, argv, before);

    std::vector<bool> deviceHasDouble;
    for (const OpenCLDeviceRecord& device : openCLState.devices)
        deviceHasDouble.push_back(device.hasDouble);
    if (int code = chooseComputeDevice(deviceHasDouble, precisionForced, std::cout); code != 0)
        platform::fatalExit(code);
    return benchFile;
}

// GLFW, and the window size from the primary monitor. Without a display
// there is no window to create. Returns whether 10 bits per colour were
// asked for, which the hidden window asks for too.
bool startGlfw()
{
    glfwSetErrorCallback(errorCallback);
    if (!glfwInit())
        cannotCreateWindow();
    const bool tenBitRequest = tenBitColour;
    glfwDefaultWindowHints();
    requestTenBitHints(tenBitRequest);

    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!mode)
        cannotCreateWindow();
    initialWindowHeight = initialWindowSide(mode->height);
    initialWindowWidth = initialWindowSide(mode->width);
    return tenBitRequest;
}

// The main window, under a first title (no context yet, so it reads 8
// bits), and the hidden window whose context shares the main window's
// objects: the OpenCL thread makes that context current for every build.
// The widgets then get the main window, whose context becomes current.
void createWindows(bool tenBitRequest)
{
    titleBase = makeWindowTitle();
    mainWindow = glfwCreateWindow(initialWindowWidth, initialWindowHeight, titleBase.c_str(),
                                  nullptr, nullptr);
    if (!mainWindow)
        cannotCreateWindow();

    glfwDefaultWindowHints();
    requestTenBitHints(tenBitRequest);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    openCLWindow = glfwCreateWindow(1, 1, "OpenCLThread", nullptr, mainWindow);
    if (!openCLWindow) {
        std::cout << "Could not create the hidden OpenCL window. Aborting" << std::endl;
        cannotCreateWindow();
    }

    menuBar.window = mainWindow;
    infoDialog.window = mainWindow;
    glfwMakeContextCurrent(mainWindow);
}

// Shader entry points, textures and shader programs, the message panels
// and palette 0. A program that cannot be built clears shadersAvailable,
// so the GLSL path is then neither used nor announced. The panels exist
// before any thread that posts to them starts.
void setUpDrawing()
{
    bool shadersAvailable = false;
    loadShaderEntryPointsIfPresent(shadersAvailable);
    textureState.shadersAvailable = shadersAvailable;
    textureState.initialiseTextures();
    useGL2 = useGL2 && textureState.shadersAvailable;

    const PanelPosition status = statusPanelPosition(initialWindowWidth, initialWindowHeight);
    statusOverlay = std::make_unique<CMessageOverlay>(status.x, status.y, 1.0f);
    benchmarkOverlay = std::make_unique<CMessageOverlay>(
        0.3f * static_cast<float>(initialWindowWidth), 0.75f * static_cast<float>(initialWindowHeight),
        30.0f);

    initPalette(0);
}

// The precision that runs: extended only on the CPU, where it wins over
// double; a device ignores it.
const char* runningPrecisionText()
{
    if (cpuMode && useExtended)
        return "Extended precision";
    return useDouble ? "Double precision" : "Single precision";
}

void announceComputePath()
{
    const char* precisionText = runningPrecisionText();
    if (cpuMode)
        std::cout << "Running on CPU with " << cpuThreadCount << " threads in " << precisionText
                  << std::endl;
    else
        std::cout << "Running on device: "
                  << openCLState.devices.at(static_cast<std::size_t>(clDeviceIndex.load())).name
                  << " in " << precisionText << std::endl;
}

// Black background, and which drawing path the frames take; without
// OpenGL 2.0 the status panel says so.
void announceDrawingPath()
{
    glClearColor(0, 0, 0, 1);
    std::cout << "OpenGL 2.0 is " << (useGL2 ? "Available" : "Not available") << std::endl;
    if (!useGL2) {
        statusOverlay->AddMessage("Palette emulation");
        statusOverlay->AddMessage(" with OpenGL 1.2");
    }
}

void installWindowCallbacks()
{
    glfwSetKeyCallback(mainWindow, keyCallback);
    glfwSetMouseButtonCallback(mainWindow, mouseButtonCallback);
    glfwSetWindowSizeCallback(mainWindow, windowSizeCallback);
    glfwSetFramebufferSizeCallback(mainWindow, framebufferSizeCallback);
    glfwSetCursorPosCallback(mainWindow, cursorPosCallback);
    glfwSetWindowCloseCallback(mainWindow, windowCloseCallback);
    glfwSetScrollCallback(mainWindow, scrollCallback);
    // Frames are drawn only when what they show changes; a picture the
    // window system lost has to be drawn again.
    glfwSetWindowRefreshCallback(mainWindow, windowRefreshCallback);
    glfwSwapInterval(1);
}

// A CPU frame in progress is abandoned; the OpenCL thread ends on the
// released token, after a build in progress. Work still running after the
// time limit (a kernel on the device, on the dispatcher or in a synchronous
// frame left behind, or a kernel build) cannot be interrupted: the process
// then ends after the pool's shut-down lines, without destroying the
// program-wide objects that its thread may still use. The CPU pool goes last, after the
// threads that call it, so its shut-down lines close the log.
void shutDown(std::optional<CPUThreads>& pool, WatchedThread& dispatcher,
              WatchedThread& openCLBuilder)
{
    abandonCpuFrames();
    const bool threadsEnded = stopComputeThreads(dispatcher, openCLBuilder);
    if (!threadsEnded || synchronousFrameLeftRunning()) {
        pool.reset();
        platform::fatalExit(0);
    }
    cpuThreads = nullptr;
    pool.reset();
}

}  // namespace

int initialWindowSide(int modeSide)
{
    return static_cast<int>(static_cast<float>(modeSide) * 0.9f);
}

// Each step relies on the ones before it: the image size and thread count
// come before the buffers and the worker pool sized by them; the thread
// count and the device list come before the command line, which holds --cpuN
// and --deviceN to them, and so does the pool (a --cpuN count only limits
// how many workers take part in each frame); the device choice comes before
// the windows, so a refused choice ends the program before one opens; the
// windows come before anything that draws or makes OpenGL objects; the
// panels, the first record and the hidden window come before the threads
// that use them; the callbacks are installed once everything they reach
// exists, and the dispatcher starts last.
int zentropMain(int argc, char** argv)
{
    // Before any thread starts: whole console lines that a closed pipe
    // cannot turn into the end of the session, and a display that fails
    // ends the process cleanly, from whichever thread notices.
    platform::installConsole();
    platform::installDisplayErrorHandlers();
    rememberStartFolder();
    sizeImageAndThreads();
    // The device list, when the OpenCL library loads.
    probeOpenCL();
    allocateImageStorage();

    // One worker per hardware thread, before the command line is read.
    // Owned here; destroyed explicitly at shut-down.
    std::optional<CPUThreads> pool;
    pool.emplace(cpuThreadCount, imageWidth, imageHeight, resultBuffer.get());
    cpuThreads = &*pool;

    SettingsWithoutBenchmark plainSettings;
    const std::filesystem::path benchFile =
        readCommandLineAndChooseDevice(argc, argv, &plainSettings);

    const bool tenBitRequest = startGlfw();
    createWindows(tenBitRequest);
    setUpDrawing();
    announceComputePath();
    buildMenus();

    // The benchmark's set, or the catalogue's Mandelbrot.
    if (!benchmarkMode || !loadBenchmarkSet(benchFile, plainSettings))
        addBuiltInFractal(0, 0);

    // Idle until the first frame on a device asks for a build.
    WatchedThread openCLBuilder(openCLThread);

    announceDrawingPath();
    installWindowCallbacks();

    // The final title, from the colour depth the context really has.
    titleBase = makeWindowTitle();
    glfwSetWindowTitle(mainWindow, titleBase.c_str());

    WatchedThread dispatcher(computeThread);
    runFrameLoop();

    shutDown(pool, dispatcher, openCLBuilder);
    return 0;
}
