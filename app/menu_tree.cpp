/*
 * Builds the menu tree top down: the bar's items are set first, then each sub-menu is hung under
 * an item found by its label, so a parent's item must exist before its children are added. Every
 * menu except Devices and its CPU Threads list routes to mainMenuCallback; the first ticks come
 * from the current settings.
 */
#include "app/menu_tree.h"

#include <vector>

#include "app/device_list.h"
#include "app/devices_commands.h"
#include "app/menu_commands.h"
#include "app/menu_ticks.h"
#include "app/state.h"

using GlutMenu::CGlutMenu;

namespace {

std::vector<std::string> devicesMenuLabels(const std::vector<OpenCLDeviceRecord>& devices)
{
    // Labels start with the CPU item, then one per device in device-list order, then the fixed
    // items; with two devices, for example, the device names are labels 1 and 2.
    std::vector<std::string> labels{labelCPU};
    for (const OpenCLDeviceRecord& device : devices)
        labels.push_back(device.name);
    labels.insert(labels.end(), {labelDoublePrecision, labelExtendedPrecision, labelCPUThreads,
                                 labelSystemInformation, labelUseShaders, labelUseInterop,
                                 labelSyncMode});
    return labels;
}

// Hangs a sub-menu of `labels` under the item of `parent` labelled `item`
// and returns it.
CGlutMenu* addSubMenu(CGlutMenu& parent, const std::string& item,
                      const std::vector<std::string>& labels, const MenuCallback& callback)
{
    // The sub-menu goes under the position FindItem returns; the item must already be in `parent`,
    // which the order of calls in buildMenus keeps.
    const int position = parent.FindItem(item);
    parent.AddSubMenu(position, labels, callback, "");
    return parent.GetSubMenu(position);
}

std::vector<std::string> threadLabels()
{
    std::vector<std::string> labels;
    // One label per thread count from 1 to maxCPUThreads, so position n-1 holds the count n.
    for (int n = 1; n <= maxCPUThreads; ++n)
        labels.push_back(std::to_string(n));
    return labels;
}

void buildDevicesMenu()
{
    CGlutMenu* menu =
        addSubMenu(menuBar, labelDevices, devicesMenuLabels(menuDevices()), devicesMenuCallback);
    addSubMenu(*menu, labelCPUThreads, threadLabels(), threadsMenuCallback);
    // The new Devices menu gets its ticks and availability once here from the current settings.
    showDevicesSettings(menu);
}

}  // namespace

void buildMenus()
{
    menuBar.Init(initialWindowWidth, initialWindowHeight, 0, 0, "Menu Bar",
                 {labelFile, labelPalette, labelZoom, labelDevices}, true, defaultFontFile);
    menuBar.callback = mainMenuCallback;
    menuBar.userData = nullptr;
    menuBar.visible = true;
    menuBar.itemChosen = false;
    menuBar.openItem = -1;
    menuBar.highlightedItem = 0;
    menuBar.backgroundColour = {0.0f, 0.7f, 0.3f, 0.7f};

    CGlutMenu* file =
        addSubMenu(menuBar, labelFile,
                   {labelFractals, labelToggleTimingLogs, labelPreviousFractal, labelNextFractal,
                    labelCycle, labelInformation, labelBenchmark, labelBenchmarkFromFile,
                    labelLoadFromDisk, labelSaveToDisk, labelQuit},
                   mainMenuCallback);
    // The File menu's timing-log tick shows the setting from the start.
    tickByLabel(file, labelToggleTimingLogs, timingLogs);

    CGlutMenu* fractals =
        addSubMenu(*file, labelFractals,
                   {labelMandelbrot, labelJulia, labelSin, labelCos, labelSinh, labelCosh,
                    labelBarnsley, labelDragon, labelChebyshevT5, labelHermiteH4, labelLegendreP3},
                   mainMenuCallback);
    addSubMenu(*fractals, labelJulia,
               {labelDefault, labelDendrite, labelDouadysRabbit, labelSanMarco, labelSiegelDisk},
               mainMenuCallback);
    addSubMenu(*fractals, labelBarnsley,
               {label1stFractal, label2ndFractal, label3rdFractal, labelSierpinski},
               mainMenuCallback);

    updatePaletteMenuTicks(addSubMenu(menuBar, labelPalette,
                                      {labelVGA, labelRedHeatmap, labelRandomColours, labelAutoSwitch},
                                      mainMenuCallback));

    buildDevicesMenu();
}
