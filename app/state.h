// Program-wide state of Zentrop: every variable and object shared across the
// program, with its guard. All of them are defined, in static-initialization
// order, in state.cpp.
//
// Guards: "main thread" state needs no lock; atomics are read by other
// threads while the main thread writes them; everything else names its lock.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

#include "compute/fractal_record.h"
#include "compute/frame_buffer_pool.h"
#include "compute/opencl_state.h"
#include "compute/shared_texture_reads.h"
#include "display/texture_state.h"
#include "display/vga_palette.h"
#include "toolkit/glut_menu.h"
#include "toolkit/text_input.h"

struct GLFWwindow;
class FTPixmapFont;
class CMessageOverlay;

// ---- Image size and image storage -------------------------------------
extern std::uint64_t imageWidth;   // set before any other thread starts
extern std::uint64_t imageHeight;
extern std::unique_ptr<std::uint16_t[]> resultBuffer;   // 2 x w x h values
extern std::unique_ptr<std::uint16_t[]> displayBuffer;  // main thread
extern std::unique_ptr<std::uint16_t[]> livePalette;    // main thread; 3072 values
extern std::unique_ptr<std::uint16_t[]> paletteBuild;   // main thread; 3072 values
extern std::vector<HostImage> interopBuffers;  // main thread
constexpr std::size_t framePoolSize = 8;
extern FrameBufferPool framePool;  // its own mutex

// ---- Settings (written on the main thread) -----------------------------
extern std::atomic<bool> cpuMode;
extern std::atomic<bool> syncMode;
extern std::atomic<bool> useDouble;
extern std::atomic<bool> useExtended;
extern bool useGL2;
extern bool interopAllowed;
extern std::atomic<bool> interopInUse;
extern bool tenBitColour;
extern std::atomic<bool> timingLogs;
extern bool paletteAutoSwitch;
extern int paletteType;
extern std::atomic<int> cpuThreadCount;  // read by the dispatcher for each CPU frame
extern int maxCPUThreads;
extern std::atomic<std::int64_t> clDeviceIndex;
extern std::atomic<bool> benchmarkMode;

// ---- Compute-side state -----------------------------------------------
class CPUThreads;
extern CPUThreads* cpuThreads;               // set before the dispatcher starts
extern std::atomic<int> cpuPrecision;        // 1 float, 2 double, 3 x87 extended
extern std::int64_t benchmarkTime;           // benchmarkTimeMutex; nanoseconds
extern std::int64_t lastFrameTime;           // dispatcher only; nanoseconds
extern std::atomic<int> useDoubleKernel;
extern std::atomic<int> localWorkSize;
extern std::atomic<bool> kernelRebuildRequested;
extern std::atomic<bool> kernelsReady;
extern std::uint64_t interopIndex;           // interopMutex
extern const std::uint64_t interopTextureCount;
extern std::uint64_t interopDisplayIndex;    // interopMutex
// Shared textures OpenGL may still read; its own lock, taken inside
// interopMutex when at all.
extern SharedTextureReads sharedTextureReads;
// OpenCL devices and the objects of the current kernel build
// (compute/opencl_state.h).
extern COpenCLState openCLState;
// OpenGL objects of the image display; `initialised` is atomic, the rest is
// written before it is set.
extern TextureState textureState;

// ---- Fractal records, queue and view parameters ------------------------
extern std::vector<FractalRecord> fractalList;  // main thread; fractalListMutex around changes
extern int currentFractal;                      // as fractalList
extern int nextFractalId;                       // main thread
extern FractalRecord liveFractal;               // pendingMutex
extern std::vector<FractalRecord> pendingFractals;  // pendingMutex
extern int framesOutstanding;                   // framesOutstandingMutex
extern long double viewXMax, viewXMin, viewYMax, viewYMin;  // main thread
extern long double viewCx, viewCy;              // main thread
extern std::atomic<int> viewType;
extern int viewMaxIters;                        // main thread
extern long double viewMaxSizeSquared;          // main thread
extern std::string titleBase;                   // main thread

// ---- Animation, zoom selection and pointer state (main thread) ---------
extern bool animating;
extern int stepDirection;
extern bool zoomRunning;
extern int zoomFramesLeft;
extern double zoomStep[4];          // yMin, xMin, yMax, xMax
extern int savedFractalIndex;
extern long double selection[4];    // yMin, yMax, xMin, xMax
extern bool zoomMode;
extern int selectionX0, selectionY0, selectionX1, selectionY1;
extern bool selectionVisible;
extern bool recomputeRequested;
// Private to the input callbacks (app/input_callbacks.h).
extern bool dragging;               // left button pressed in zoom mode, not yet released
extern bool trackCursor;            // cursor moves the rectangle's second corner
extern int dragStartX, dragStartY;  // press point
extern int dragEndX, dragEndY;      // release point
extern int scrollAccumulator;       // wheel steps since the last step through the list
extern bool cursorSeen;             // a cursor event has arrived on the main window
extern double lastCursorX, lastCursorY;  // its position, in event order

// Saved at a benchmark's start from the menu, compared at its end.
extern std::int64_t savedCLDeviceIndex;
extern bool savedInteropAllowed;
extern bool savedInteropInUse;

// ---- Threads, locks and signals ---------------------------------------
extern std::mutex computeWakeMutex;
extern std::condition_variable computeWake;
extern std::atomic<bool> stopCompute;
extern std::atomic<bool> quitRequested;
extern std::counting_semaphore<> buildSemaphore;
extern std::mutex computeFrameMutex;
extern std::mutex pendingMutex;
extern std::recursive_mutex fractalListMutex;
extern std::recursive_mutex framesOutstandingMutex;
extern std::recursive_mutex benchmarkTimeMutex;
extern std::recursive_mutex interopMutex;

// ---- Windows, user-interface objects and file names (main thread) ------
extern GLFWwindow* mainWindow;
extern GLFWwindow* openCLWindow;
extern int initialWindowWidth, initialWindowHeight;
extern std::filesystem::path currentFileName;  // fractal set file last loaded or saved
extern std::filesystem::path lastSavePath;     // pre-fill of the save dialog
extern std::string versionString;
extern GlutMenu::CGlutMenu menuBar;            // the root menu "Menu Bar"; start-up gives it mainWindow
// The one dialog box ("Fractal information", "System Information"); start-up
// gives it mainWindow.
extern CTextInput infoDialog;
// The stack of open text boxes: the top box (null when none is open), the
// number of open boxes, and whether carets are drawn (set by every opener
// and resize, never cleared).
extern CTextInput* currentTextInput;
extern int openTextInputs;
extern bool textInputRedisplay;

// ---- Toolkit widget space and font (main thread; see toolkit/text.h) ----
extern std::unique_ptr<FTPixmapFont> font;  // the one pixmap font; null until loaded
extern float screenWidth;    // widget space width: framebuffer pixels
extern float screenHeight;   // widget space height: framebuffer pixels
extern float scaleX;         // screenWidth / 1024
extern float scaleY;         // screenHeight / 768
extern float lineHeight;     // textHeight("I")
extern float fontScaleX;     // printed by the resize log only
extern float fontScaleY;

// ---- Message panels (toolkit/message_overlay.h) -------------------------
// Built by start-up before the threads that post to them start, so the
// pointers themselves are read without a lock; each panel has its own lock.
extern std::unique_ptr<CMessageOverlay> statusOverlay;
extern std::unique_ptr<CMessageOverlay> benchmarkOverlay;

// ---- Palettes (main thread) --------------------------------------------
extern const VgaPalette vgaPalette;           // VGA default colours, 6-bit levels
extern std::uint16_t vgaPaletteTable[3 * 1024];  // palette 0: 1024 RGB entries
extern std::uint16_t* builtPalette;           // table built last; null before the first

// ---- Frame drawing (main thread) ---------------------------------------
// Staging image of the palette emulation: width x height RGBA 16-bit
// pixels, made on the first frame that takes that path.
extern std::unique_ptr<std::uint16_t[]> paletteEmulationBuffer;
extern bool paletteChanged;       // the live palette was rebuilt this frame
extern bool paletteInitialised;   // the first frame has built its palette
extern int appliedPaletteType;    // the palette type built last by the display

// ---- Strings built before main -----------------------------------------
// The OpenCL kernel source: the variant writing a shared image, and the one
// writing a buffer (compute/opencl_kernel_source.h).
extern const std::string kernelSourceImage;
extern const std::string kernelSourceBuffer;
extern const std::string clBufferTypeName;       // "ushort"
extern const std::string clBufferTypeMacro;      // "buffer_type"
extern const std::string clMaxPaletteMacro;      // "max_palette_value"
extern const std::string errSetKernelArg;
extern const std::string errEnqueueTask;
extern const std::string errReadBack;
extern const std::string errAcquireGL;

// Menu labels; the callbacks recognize items by comparing with these.
extern const std::string labelDefault, labelDendrite, labelDouadysRabbit, labelSanMarco,
    labelSiegelDisk, label1stFractal, label2ndFractal, label3rdFractal, labelSierpinski,
    labelMandelbrot, labelJulia, labelSin, labelCos, labelSinh, labelCosh, labelBarnsley,
    labelDragon, labelChebyshevT5, labelHermiteH4, labelLegendreP3, labelVGA,
    labelRedHeatmap, labelRandomColours, labelAutoSwitch, labelFractals,
    labelToggleTimingLogs, labelPreviousFractal, labelSystemInformation,
    labelUseShaders, labelUseInterop, labelSyncMode, labelNextFractal, labelCycle,
    labelInformation, labelDevices, labelDoublePrecision, labelExtendedPrecision,
    labelLoadFromDisk, labelSaveToDisk, labelBenchmark, labelBenchmarkFromFile, labelQuit,
    labelCPUThreads, labelFile, labelPalette, labelZoom, labelCPU;

// Entry labels of the "Fractal information" dialog, in form order.
extern const std::vector<std::string> fractalInfoLabels;

// ---- OpenGL entry points ----------------------------------------------
// Fetched at start-up only when the shader extensions exist. They live in a
// namespace because <GL/gl.h> already declares some of these names.
namespace zgl {
// Mesa's headers declare these two 1.3 entry points without pointer types.
using ActiveTextureProc = void(APIENTRYP)(GLenum);
using MultiTexCoord2fProc = void(APIENTRYP)(GLenum, GLfloat, GLfloat);

extern PFNGLCREATEPROGRAMOBJECTARBPROC glCreateProgramObjectARB;
extern PFNGLCREATESHADEROBJECTARBPROC glCreateShaderObjectARB;
extern PFNGLDELETEOBJECTARBPROC glDeleteObjectARB;
extern PFNGLATTACHOBJECTARBPROC glAttachObjectARB;
extern PFNGLSHADERSOURCEARBPROC glShaderSourceARB;
extern PFNGLCOMPILESHADERARBPROC glCompileShaderARB;
extern PFNGLLINKPROGRAMARBPROC glLinkProgramARB;
extern PFNGLGETINFOLOGARBPROC glGetInfoLogARB;
extern PFNGLUSEPROGRAMOBJECTARBPROC glUseProgramObjectARB;
extern PFNGLGETUNIFORMLOCATIONARBPROC glGetUniformLocationARB;
extern PFNGLGETATTRIBLOCATIONARBPROC glGetAttribLocationARB;
extern PFNGLUNIFORM1FARBPROC glUniform1fARB;
extern PFNGLUNIFORM1IARBPROC glUniform1iARB;
extern PFNGLVERTEXATTRIB2FARBPROC glVertexAttrib2fARB;
extern ActiveTextureProc glActiveTexture;
extern MultiTexCoord2fProc glMultiTexCoord2f;

// Fetches all sixteen through the platform's lookup (current context).
void loadShaderEntryPoints();
}  // namespace zgl
