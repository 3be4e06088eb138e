#include "app/menu_commands.h"

#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <string>

#include "app/fractal_catalogue.h"
#include "app/fractal_files.h"
#include "app/fractal_info_dialog.h"
#include "app/fractal_list.h"
#include "app/lifecycle_callbacks.h"
#include "compute/opencl_build.h"
#include "compute/opencl_devices.h"
#include "app/menu_ticks.h"
#include "app/state.h"
#include "app/stepper.h"

using GlutMenu::CGlutMenu;

namespace {

struct Command {
    std::function<void(int item, CGlutMenu* menu)> action;
    bool requestsFrame = false;
};

void clearPending()
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingFractals.clear();
}

Command builtIn(int type, int key)
{
    return {[type, key](int, CGlutMenu*) { addBuiltInFractal(type, key); }};
}

Command palette(int type)
{
    return {[type](int, CGlutMenu*) { paletteType = type; }, true};
}

void toggleCycle(int, CGlutMenu*)
{
    clearPending();
    if (stepDirection != 0 || benchmarkMode) {
        // Also ends a running benchmark, without its total and with what it
        // changed put back; nothing cycles after it.
        stopBenchmark();
        stepDirection = 0;
        animating = false;
        // A zoom stopped partway leaves the view between records: the
        // current record is drawn, by the frame this command asks for.
        settleOnCurrentRecord();
    } else {
        stepDirection = 1;
        animating = true;
    }
}

void tellBenchmarkNotRun()
{
    const std::string text = "Benchmark cancelled: the fractal set could not be loaded";
    std::cout << text << std::endl;
    postMessage(text);
}

void quit()
{
    cancelFrameRequests();
    quitRequested = true;
    stopCompute = true;
    abandonCpuFrames();
}

const std::map<std::string, Command>& commands()
{
    static const std::map<std::string, Command> table = {
        {labelZoom,
         {[](int, CGlutMenu*) {
             zoomMode = true;
             menuBar.CloseMenus(true);
         }}},
        {labelMandelbrot, builtIn(0, 0)},
        {labelSin, builtIn(2, 0)},
        {labelCos, builtIn(3, 0)},
        {labelSinh, builtIn(4, 0)},
        {labelCosh, builtIn(5, 0)},
        {labelDragon, builtIn(10, 0)},
        {labelChebyshevT5, builtIn(11, 0)},
        {labelHermiteH4, builtIn(12, 0)},
        {labelLegendreP3, builtIn(13, 0)},
        {labelDefault, builtIn(1, juliaDefault)},
        {labelSanMarco, builtIn(1, juliaSanMarco)},
        {labelDouadysRabbit, builtIn(1, juliaDouadysRabbit)},
        {labelSiegelDisk, builtIn(1, juliaSiegelDisk)},
        {labelDendrite, builtIn(1, juliaDendrite)},
        {label1stFractal, builtIn(6, 0)},
        {label2ndFractal, builtIn(7, 0)},
        {label3rdFractal, builtIn(8, 0)},
        {labelSierpinski, builtIn(9, 0)},
        {labelVGA, palette(0)},
        {labelRedHeatmap, palette(1)},
        {labelRandomColours, palette(2)},
        {labelAutoSwitch, {[](int, CGlutMenu*) { paletteAutoSwitch = !paletteAutoSwitch; }, true}},
        {labelPreviousFractal, {[](int, CGlutMenu*) { stepFractal(-1, true); }}},
        {labelNextFractal, {[](int, CGlutMenu*) { stepFractal(+1, true); }}},
        {labelCycle, {toggleCycle, true}},
        {labelToggleTimingLogs,
         {[](int item, CGlutMenu* menu) {
             timingLogs = !timingLogs;
             menu->SetTick(item, timingLogs);
         }}},
        {labelInformation, {[](int, CGlutMenu*) { showFractalInformation(); }}},
        {labelBenchmark, {[](int, CGlutMenu*) { startBenchmark(); }}},
        {labelBenchmarkFromFile,
         {[](int, CGlutMenu*) {
             if (benchmarkMode)
                 return;
             // A cancelled dialog still benchmarks the set as it is; a file
             // that did not load is not benchmarked at all, so no total can
             // be read as its figure.
             if (loadFractalsFromDialog() == DialogLoad::failed) {
                 tellBenchmarkNotRun();
                 return;
             }
             startBenchmark();
         }}},
        {labelLoadFromDisk, {[](int, CGlutMenu*) { loadFractalsDialog(); }}},
        {labelSaveToDisk, {[](int, CGlutMenu*) { saveFractalsDialog(); }}},
        {labelQuit, {[](int, CGlutMenu*) { quit(); }}},
    };
    return table;
}

}  // namespace

void mainMenuCallback(int& item, CGlutMenu* menu, void*)
{
    const int paletteBefore = paletteType;
    const std::string label = menu ? menu->GetItemText(item) : std::string();
    bool recomputeRequested = false;

    const auto& table = commands();
    if (auto found = table.find(label); found != table.end()) {
        found->second.action(item, menu);
        recomputeRequested = found->second.requestsFrame;
    }

    showSettingsInMenus();
    if (paletteType != paletteBefore)
        recomputeRequested = true;
    if (recomputeRequested)
        requestOneMoreFrame();
}

void startBenchmark()
{
    // A second start would save the benchmark's own settings as the user's.
    if (benchmarkMode)
        return;
    clearPending();
    {
        std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
        // An empty set keeps "no current record", so nothing indexes past it.
        currentFractal = fractalList.empty() ? -1 : 0;
    }
    syncMode = true;

    benchmarkSavedSharing = !cpuMode;
    if (benchmarkSavedSharing) {
        savedInteropAllowed = interopAllowed;
        interopAllowed = true;
        savedCLDeviceIndex = clDeviceIndex;
        useGL2 = textureState.shadersAvailable;
        const bool sharingBefore = interopInUse;
        const bool sharing = interopAvailable();
        setInteropInUse(sharing, sharing != sharingBefore);
    }

    // The stepper's first pass starts the run from record 0; an earlier
    // animation's remaining steps are not part of it.
    benchmarkMode = true;
    stepDirection = 1;
    animating = true;
    // The menus show the state the benchmark computes in.
    showSettingsInMenus();
}
