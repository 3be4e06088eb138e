// Program-wide state of the application shell: the fractal list, the view,
// the animation, the pointer, the menus and file names, and the strings built
// before main. Each subsystem declares the state it owns (toolkit/text.h,
// toolkit/text_input.h, toolkit/message_overlay.h, compute/compute_state.h,
// compute/frame_buffer_pool.h, compute/opencl_state.h,
// display/display_state.h); all of it is defined, in static-initialization
// order, in state.cpp, and this header includes those owners so the shell
// sees the whole program state.
//
// Guards: "main thread" state needs no lock; atomics are read by other
// threads while the main thread writes them; everything else names its lock.
// On the main thread fractalListMutex is taken first, then pendingMutex or
// framesOutstandingMutex, never the reverse.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "compute/compute_state.h"
#include "compute/fractal_record.h"
#include "compute/frame_buffer_pool.h"
#include "compute/opencl_state.h"
#include "compute/shown_frame_rect.h"
#include "display/display_state.h"
#include "toolkit/glut_menu.h"
#include "toolkit/message_overlay.h"
#include "toolkit/text.h"
#include "toolkit/text_input.h"

// ---- Settings (written on the main thread) -----------------------------
extern bool paletteAutoSwitch;
extern int maxCPUThreads;

// ---- Fractal records and view parameters --------------------------------
extern std::vector<FractalRecord> fractalList;  // main thread; fractalListMutex around changes
extern int currentFractal;                      // as fractalList
// As fractalList: how often a load replaced the whole list, so a holder of
// an index can tell that its record is gone.
extern std::uint64_t fractalListLoads;
extern int nextFractalId;                       // main thread
extern std::recursive_mutex fractalListMutex;
// Bounds of the record applied last; the zoom stepper moves them.
extern long double viewXMax, viewXMin, viewYMax, viewYMin;  // main thread
extern std::string titleBase;                   // main thread

// ---- Animation, zoom selection and pointer state (main thread) ---------
extern bool animating;
extern int stepDirection;
extern bool zoomRunning;
extern int zoomFramesLeft;
// What one step of an animated zoom adds to each view bound.
struct ZoomStep {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};
extern ZoomStep zoomStep;
// A rectangle of the compute image, in pixels (y downward).
struct PixelRect {
    long double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};
// The rectangle a finished drag took, sorted; the zoom start maps it into
// the plane.
extern PixelRect selection;
// The plane rectangle on screen when the drag of `selection` ended; the zoom
// start maps `selection` through it. None: through the view bounds.
extern std::optional<PlaneRect> selectionShownRect;
extern bool zoomMode;
// Private to the input callbacks (app/input_callbacks.h).
extern bool dragging;               // left button pressed in zoom mode, not yet released
extern bool trackCursor;            // cursor moves the rectangle's second corner
extern int scrollAccumulator;       // wheel steps since the last step through the list

// Saved at a benchmark's start from the menu: its end compares the device
// and gives the sharing allowance back.
extern std::int64_t savedCLDeviceIndex;
extern bool savedInteropAllowed;
// The running benchmark saved the two above (it started on a device) and
// gives the allowance back at its end, on whatever it computes by then.
extern bool benchmarkSavedSharing;

// ---- The windows and file names (main thread) ---------------------------
extern int initialWindowWidth, initialWindowHeight;
extern std::filesystem::path lastSavePath;     // pre-fill of the save dialog
// Where the file dialogs start: the folder the program was started from,
// then that of the last set loaded or saved. Empty: the dialog's own choice.
extern std::filesystem::path fileDialogFolder;

// ---- Strings built before main -----------------------------------------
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
