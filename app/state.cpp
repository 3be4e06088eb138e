// Definitions of the program-wide state. Objects in one translation unit are
// built in the order they appear here and destroyed in reverse at exit; the
// sections below follow the program's static-initialization order, so an
// object that points to another (the texture state to the host images) comes
// after it and goes before it. Plain values with constant initializers need
// no code and are listed at the end.
#include "app/state.h"

#include "app/input_callbacks.h"
#include "app/lifecycle_callbacks.h"
#include "app/version.h"
#include "compute/opencl_kernel_source.h"
#include "compute/opencl_work_group.h"
#include "toolkit/message_overlay.h"
#include "toolkit/text.h"

// The words the OpenCL build options define, then the error texts of a
// failed frame run.
const std::string clBufferTypeName = "ushort";
const std::string clBufferTypeMacro = "buffer_type";
const std::string clMaxPaletteMacro = "max_palette_value";
const std::string errSetKernelArg = "Could not set kernel arg";
const std::string errEnqueueTask = "Could not enqueue task";
const std::string errReadBack = "Could not read back buffer";
const std::string errAcquireGL = "Could not acquire GL objects";

// The menu labels: menus, callbacks and the end of a benchmark find items
// by comparing with these texts.
const std::string labelDefault = "Default";
const std::string labelDendrite = "Dendrite";
const std::string labelDouadysRabbit = "Douady's Rabbit";
const std::string labelSanMarco = "San Marco";
const std::string labelSiegelDisk = "Siegel Disk";
const std::string label1stFractal = "1st Fractal";
const std::string label2ndFractal = "2nd Fractal";
const std::string label3rdFractal = "3rd Fractal";
const std::string labelSierpinski = "Sierpinski";
const std::string labelMandelbrot = "Mandelbrot";
const std::string labelJulia = "Julia";
const std::string labelSin = "Sin";
const std::string labelCos = "Cos";
const std::string labelSinh = "Sinh";
const std::string labelCosh = "Cosh";
const std::string labelBarnsley = "Barnsley";
const std::string labelDragon = "Dragon";
const std::string labelChebyshevT5 = "Chebyshev T5";
const std::string labelHermiteH4 = "Hermite H4";
const std::string labelLegendreP3 = "Legendre P3";
const std::string labelVGA = "VGA Assignmnt";  // the fixed label, spelled so
const std::string labelRedHeatmap = "Red heatmap";
const std::string labelRandomColours = "Random Colours";
const std::string labelAutoSwitch = "Auto-switch";
const std::string labelFractals = "Fractals";
const std::string labelToggleTimingLogs = "Toggle Timing Logs";
const std::string labelPreviousFractal = "Previous Fractal";
const std::string labelSystemInformation = "System information";
const std::string labelUseShaders = "Use OpenGL fragment shaders";
const std::string labelUseInterop = "Use OpenGL/OpenCL interop";
const std::string labelSyncMode = "Synchronous Mode (faster/menus less responsive)";
const std::string labelNextFractal = "Next Fractal";
const std::string labelCycle = "Cycle";
const std::string labelInformation = "Information";
const std::string labelDevices = "Devices";
const std::string labelDoublePrecision = "Double precision";
const std::string labelExtendedPrecision = "Extended precision (CPU only)";
const std::string labelLoadFromDisk = "Load from disk";
const std::string labelSaveToDisk = "Save to disk";
const std::string labelBenchmark = "Benchmark";
const std::string labelBenchmarkFromFile = "Benchmark From File";
const std::string labelQuit = "Quit";
const std::string labelCPUThreads = "CPU Threads";
const std::string labelFile = "File";
const std::string labelPalette = "Palette";
const std::string labelZoom = "Zoom";
const std::string labelCPU = "CPU";

// The shared-texture ring: the slot the next OpenCL frame writes, the
// frames finished into it, and their lock.
std::uint64_t interopIndex = 0;
std::uint64_t interopFramesFinished = 1;
std::recursive_mutex interopMutex;
SharedTextureReads sharedTextureReads;

// The two kernel sources the OpenCL thread builds (image and buffer).
const std::string kernelSourceImage = openCLKernelSource(true);
const std::string kernelSourceBuffer = openCLKernelSource(false);

// The version in the window title and in "System information".
std::string versionString = std::to_string(versionMajor) + "." + std::to_string(versionMinor);

// The window title, the record last applied, and the records queued for
// the dispatcher.
std::string titleBase;
FractalRecord liveFractal;
std::vector<FractalRecord> pendingFractals;

// The dispatcher's wake-up, the OpenCL thread's build requests, and
// their locks.
std::condition_variable computeWake;
platform::Semaphore buildSemaphore;
std::mutex computeWakeMutex;
std::mutex pendingMutex;

// The message panels' owners; start-up creates the panels once the window
// they are placed in exists.
std::unique_ptr<CMessageOverlay> statusOverlay;
std::unique_ptr<CMessageOverlay> benchmarkOverlay;

// The frame-buffer pool. The image size is constant-initialized, so it is
// already 2048 x 2048 here.
FrameBufferPool framePool(framePoolSize, imageWidth * imageHeight);

// The set file last loaded or saved, and the name a first save offers.
std::filesystem::path currentFileName;
std::filesystem::path lastSavePath = "Fractal1";
std::filesystem::path fileDialogFolder;

// The dialog box; its stack link takes currentTextInput, null here.
CTextInput infoDialog;

// OpenCL state: no devices, no build objects until start-up and the OpenCL
// thread fill it.
COpenCLState openCLState;

// The menu bar; start-up builds its menus.
GlutMenu::CGlutMenu menuBar;

// The fractal set: empty until start-up adds the first record.
std::vector<FractalRecord> fractalList;

// The palette table being built, the result buffer, the display copy and
// the host images of the shared textures: empty until start-up allocates
// them. The texture state below keeps the host images' address.
std::unique_ptr<std::uint16_t[]> paletteBuild;
std::unique_ptr<std::uint16_t[]> resultBuffer;
std::unique_ptr<std::uint16_t[]> displayBuffer;
std::vector<HostImage> interopBuffers = [] {
    std::vector<HostImage> v;
    v.resize(interopTextureCount);
    return v;
}();

// The texture state, after the host images it points to; its destructor
// deletes the OpenGL objects at exit.
TextureState textureState(imageWidth, imageHeight, &interopBuffers);

// The dispatcher's view of the texture state: addresses only, constant.
const DisplayTextures displayTextures{&textureState.initialised, &textureState.interopTex};
void (*const synchronousFrameWatch)() = watchForCloseRequest;

// The palette the frames are drawn with: empty until start-up allocates it.
std::unique_ptr<std::uint16_t[]> livePalette;

// The entry labels of the "Fractal information" dialog.
const std::vector<std::string> fractalInfoLabels = {
    "Name", "Maximum iterations", "Maximum size squared", "Minimum X", "Maximum X",
    "Minimum Y", "Maximum Y", "Cx", "Cy"};

// ---- Values with constant initializers --------------------------------
std::uint64_t imageWidth = 2048;
std::uint64_t imageHeight = 2048;

std::atomic<bool> cpuMode{false};
std::atomic<bool> syncMode{false};
std::atomic<bool> useDouble{false};
std::atomic<bool> useExtended{false};
bool useGL2 = true;
bool interopAllowed = true;
std::atomic<bool> interopInUse{false};
bool tenBitColour = true;
std::atomic<bool> timingLogs{true};
bool paletteAutoSwitch = true;
int paletteType = 0;
std::atomic<int> cpuThreadCount{1};
int maxCPUThreads = 1;
std::atomic<std::int64_t> clDeviceIndex{-1};
std::atomic<bool> benchmarkMode{false};

CPUThreads* cpuThreads = nullptr;
std::int64_t benchmarkTime = 0;
int benchmarkFramesDue = 0;
std::atomic<int> useDoubleKernel{0};
std::atomic<int> localWorkSize{widestGroupSide};
KernelBuildState kernelBuildState;

int currentFractal = -1;
std::uint64_t fractalListLoads = 0;
int nextFractalId = 0;
int framesOutstanding = 1;
long double viewXMax = 0, viewXMin = 0, viewYMax = 0, viewYMin = 0;

bool animating = false;
int stepDirection = 0;
bool zoomRunning = false;
int zoomFramesLeft = 1;
ZoomStep zoomStep;
PixelRect selection;
std::optional<PlaneRect> selectionShownRect;
bool zoomMode = false;
int selectionX0 = 0, selectionY0 = 0, selectionX1 = 0, selectionY1 = 0;
bool selectionVisible = false;
bool dragging = false;
bool trackCursor = false;
int scrollAccumulator = 0;

std::int64_t savedCLDeviceIndex = -1;
bool savedInteropAllowed = true;
bool benchmarkSavedSharing = false;

std::atomic<bool> stopCompute{false};
std::atomic<bool> quitRequested{false};
std::mutex computeFrameMutex;
std::recursive_mutex fractalListMutex;
std::recursive_mutex framesOutstandingMutex;
std::recursive_mutex benchmarkTimeMutex;

const VgaPalette vgaPalette = makeVgaPalette();
std::uint16_t vgaPaletteTable[paletteValueCount] = {};
std::uint16_t* builtPalette = nullptr;

std::unique_ptr<FTPixmapFont> font;
float screenWidth = 100.0f;
float screenHeight = 100.0f;
float scaleX = 1.0f;
float scaleY = 1.0f;
float lineHeight = 15.0f;
float fontScaleX = 1.0f;
float fontScaleY = 1.0f;

std::unique_ptr<std::uint16_t[]> paletteEmulationBuffer;
bool paletteChanged = false;
bool paletteInitialised = false;
int appliedPaletteType = 0;
const GLFWscrollfun frameScrollCallback = scrollCallback;

GLFWwindow* mainWindow = nullptr;
CTextInput* currentTextInput = nullptr;
int openTextInputs = 0;
GLFWwindow* openCLWindow = nullptr;
int initialWindowWidth = 0, initialWindowHeight = 0;

// ---- OpenGL entry points ----------------------------------------------
namespace zgl {
PFNGLCREATEPROGRAMOBJECTARBPROC glCreateProgramObjectARB = nullptr;
PFNGLCREATESHADEROBJECTARBPROC glCreateShaderObjectARB = nullptr;
PFNGLDELETEOBJECTARBPROC glDeleteObjectARB = nullptr;
PFNGLATTACHOBJECTARBPROC glAttachObjectARB = nullptr;
PFNGLSHADERSOURCEARBPROC glShaderSourceARB = nullptr;
PFNGLCOMPILESHADERARBPROC glCompileShaderARB = nullptr;
PFNGLLINKPROGRAMARBPROC glLinkProgramARB = nullptr;
PFNGLGETINFOLOGARBPROC glGetInfoLogARB = nullptr;
PFNGLUSEPROGRAMOBJECTARBPROC glUseProgramObjectARB = nullptr;
PFNGLGETUNIFORMLOCATIONARBPROC glGetUniformLocationARB = nullptr;
PFNGLGETATTRIBLOCATIONARBPROC glGetAttribLocationARB = nullptr;
PFNGLUNIFORM1FARBPROC glUniform1fARB = nullptr;
PFNGLUNIFORM1IARBPROC glUniform1iARB = nullptr;
PFNGLVERTEXATTRIB2FARBPROC glVertexAttrib2fARB = nullptr;
ActiveTextureProc glActiveTexture = nullptr;
MultiTexCoord2fProc glMultiTexCoord2f = nullptr;
}  // namespace zgl
