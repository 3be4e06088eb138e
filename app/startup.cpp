#include "app/startup.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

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
#include "display/gl_extensions.h"
#include "display/palette.h"
#include "display/reshape.h"
#include "display/window_title.h"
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
// step through, so the benchmark is called off and the program starts as
// without it.
bool loadBenchmarkSet(const std::filesystem::path& benchFile)
{
    if (loadFractals(benchFile))
        return true;
    std::cout << "Benchmark cancelled: no fractal set to run" << std::endl;
    benchmarkMode = false;
    animating = false;
    stepDirection = 0;
    syncMode = false;
    return false;
}

}  // namespace

int initialWindowSide(int modeSide)
{
    return static_cast<int>(static_cast<float>(modeSide) * 0.9f);
}

int zentropMain(int argc, char** argv)
{
    // The file dialogs start where the user started the program; the font
    // loading later moves the working directory to the program's folder.
    {
        std::error_code ec;
        fileDialogFolder = std::filesystem::current_path(ec);
    }

    // 1. Image size, rounded up to multiples of 8.
    imageWidth = (imageWidth + 7) & ~std::uint64_t(7);
    imageHeight = (imageHeight + 7) & ~std::uint64_t(7);

    // 2. Hardware threads.
    maxCPUThreads = static_cast<int>(std::thread::hardware_concurrency());
    cpuThreadCount = maxCPUThreads;
    clDeviceIndex = -1;

    // 3. OpenCL probe: the device list, when the OpenCL library loads.
    probeOpenCL();

    // 4. Image buffers and palette tables.
    allocateImageStorage();

    // 5. CPU worker pool, one worker per hardware thread, before the command
    // line is read. Owned here; destroyed explicitly at shut-down.
    std::optional<CPUThreads> pool;
    pool.emplace(cpuThreadCount, &cpuPrecision, imageWidth, imageHeight, resultBuffer.get());
    cpuThreads = &*pool;

    // 6. Command line. It ends the process itself for --list, --help and an
    // invalid --deviceN.
    bool precisionForced = false;
    std::filesystem::path benchFile;
    parseCommandLine(argc, argv, &precisionForced, &benchFile);

    // 7. Compute device and precision.
    std::vector<bool> deviceHasDouble;
    for (const OpenCLDeviceRecord& device : openCLState.devices)
        deviceHasDouble.push_back(device.hasDouble);
    if (int code = chooseComputeDevice(deviceHasDouble, precisionForced, std::cout); code != 0)
        platform::fatalExit(code);

    // 8. GLFW. Without a display there is no window to create.
    glfwSetErrorCallback(errorCallback);
    if (!glfwInit())
        cannotCreateWindow();
    const bool tenBitRequest = tenBitColour;
    glfwDefaultWindowHints();
    requestTenBitHints(tenBitRequest);

    // 9. Window size from the primary monitor.
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!mode)
        cannotCreateWindow();
    initialWindowHeight = initialWindowSide(mode->height);
    initialWindowWidth = initialWindowSide(mode->width);

    // 10. First title (no context yet, so it reads 8 bits).
    titleBase = makeWindowTitle();

    // 11. Main window.
    mainWindow = glfwCreateWindow(initialWindowWidth, initialWindowHeight, titleBase.c_str(),
                                  nullptr, nullptr);
    if (!mainWindow)
        cannotCreateWindow();

    // 12. Hidden window whose context shares the main window's objects.
    glfwDefaultWindowHints();
    requestTenBitHints(tenBitRequest);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    openCLWindow = glfwCreateWindow(1, 1, "OpenCLThread", nullptr, mainWindow);
    if (!openCLWindow) {
        // The OpenCL thread makes this context current for every build.
        std::cout << "Could not create the hidden OpenCL window. Aborting" << std::endl;
        cannotCreateWindow();
    }

    // 13. Widgets get the window; the main context becomes current.
    menuBar.window = mainWindow;
    infoDialog.window = mainWindow;
    glfwMakeContextCurrent(mainWindow);

    // 14. Shader entry points.
    bool shadersAvailable = false;
    loadShaderEntryPointsIfPresent(shadersAvailable);

    // 15. Textures and shaders. A program that cannot be built clears
    // shadersAvailable, so the GLSL path is then neither used nor announced.
    textureState.shadersAvailable = shadersAvailable;
    textureState.initialiseTextures();
    useGL2 = useGL2 && textureState.shadersAvailable;

    // 16. Message panels, before any thread that posts to them starts.
    statusOverlay = std::make_unique<CMessageOverlay>(0.6f * static_cast<float>(initialWindowWidth),
                                                      0.3f * static_cast<float>(initialWindowHeight),
                                                      1.0f, &menuBar);
    benchmarkOverlay = std::make_unique<CMessageOverlay>(
        0.3f * static_cast<float>(initialWindowWidth), 0.75f * static_cast<float>(initialWindowHeight),
        30.0f, &menuBar);

    // 17. Palette 0.
    initPalette(0);

    // 18. Compute path.
    const char* precisionText = useDouble ? "Double precision" : "Single precision";
    if (cpuMode)
        std::cout << "Running on CPU with " << cpuThreadCount << " threads in " << precisionText
                  << std::endl;
    else
        std::cout << "Running on device: "
                  << openCLState.devices.at(static_cast<std::size_t>(clDeviceIndex.load())).name
                  << " in " << precisionText << std::endl;

    // 19. Menus.
    buildMenus();

    // 20. First fractal set: the benchmark file, or the catalogue's Mandelbrot.
    if (!benchmarkMode || !loadBenchmarkSet(benchFile))
        addBuiltInFractal(0, 0);

    // 21. OpenCL thread; idle until the first frame on a device asks for a build.
    WatchedThread openCLBuilder(openCLThread);

    // 22-23.
    glClearColor(0, 0, 0, 1);
    std::cout << "OpenGL 2.0 is " << (useGL2 ? "Available" : "Not available") << std::endl;
    if (!useGL2) {
        statusOverlay->AddMessage("Palette emulation");
        statusOverlay->AddMessage(" with OpenGL 1.2");
    }

    // 24. Callbacks.
    glfwSetKeyCallback(mainWindow, keyCallback);
    glfwSetMouseButtonCallback(mainWindow, mouseButtonCallback);
    glfwSetWindowSizeCallback(mainWindow, reshapeCallback);
    glfwSetCursorPosCallback(mainWindow, cursorPosCallback);
    glfwSetWindowCloseCallback(mainWindow, windowCloseCallback);
    glfwSetScrollCallback(mainWindow, scrollCallback);
    // Frames are drawn only when what they show changes; a picture the
    // window system lost has to be drawn again.
    glfwSetWindowRefreshCallback(mainWindow, windowRefreshCallback);
    glfwSwapInterval(1);

    // 25. Final title from the real colour depth.
    titleBase = makeWindowTitle();
    glfwSetWindowTitle(mainWindow, titleBase.c_str());

    // 26. Compute dispatcher.
    WatchedThread dispatcher(computeThread);

    // 27. Frame loop.
    runFrameLoop();

    // Shut-down. A CPU frame in progress is abandoned; the OpenCL thread ends
    // on the released token, after a build in progress. A kernel still
    // running on the device after the time limit cannot be interrupted: the
    // process then ends after the pool's shut-down lines, without destroying
    // the program-wide objects that the kernel's thread may still use.
    quitRequested = true;
    abandonCpuFrames();
    const bool threadsEnded = stopComputeThreads(dispatcher, openCLBuilder);

    // The CPU pool goes last, after the threads that call it, so its
    // shut-down lines close the log.
    if (!threadsEnded) {
        pool.reset();
        platform::fatalExit(0);
    }
    cpuThreads = nullptr;
    pool.reset();

    return 0;
}
