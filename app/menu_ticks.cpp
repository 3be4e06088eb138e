/*
 * Finds menu items by label and sets their tick or availability from the global settings;
 * showSettingsInMenus reaches the File, Palette and Devices sub-menus through the bar's items, any
 * of which may be null, and hands the Devices menu to showDevicesSettings.
 */
#include "app/menu_ticks.h"

#include "app/devices_commands.h"
#include "app/state.h"

using GlutMenu::CGlutMenu;

namespace {

// The Palette items of palette types 0, 1 and 2.
const std::string* const paletteLabels[] = {&labelVGA, &labelRedHeatmap, &labelRandomColours};

}  // namespace

void tickByLabel(CGlutMenu* menu, const std::string& label, bool on)
{
    if (const int item = menu->FindItem(label); item >= 0)
        menu->SetTick(item, on);
}

void enableByLabel(CGlutMenu* menu, const std::string& label, bool on)
{
    if (const int item = menu->FindItem(label); item >= 0)
        menu->SetEnabled(item, on);
}

void updatePaletteMenuTicks(CGlutMenu* menu)
{
    if (!menu)
        return;
    // paletteLabels is indexed by palette type, so type 1 ticks only its own item; a paletteType
    // outside 0 to 2 leaves all three unticked.
    for (int type = 0; type < 3; ++type)
        tickByLabel(menu, *paletteLabels[type], paletteType == type);
    tickByLabel(menu, labelAutoSwitch, paletteAutoSwitch);
}

void updatePrecisionTicks(CGlutMenu* menu)
{
    if (!menu)
        return;
    enableByLabel(menu, labelExtendedPrecision, cpuMode);
    if (cpuMode) {
        tickByLabel(menu, labelExtendedPrecision, useExtended);
        // Double is ticked only while extended is off, since on the CPU extended precision wins
        // over double.
        tickByLabel(menu, labelDoublePrecision, useDouble && !useExtended);
    } else {
        tickByLabel(menu, labelExtendedPrecision, false);
    }
}

void showSettingsInMenus()
{
    updatePaletteMenuTicks(paletteMenu());
    if (CGlutMenu* file = fileMenu()) {
        tickByLabel(file, labelCycle, stepDirection != 0 && !benchmarkMode);
        tickByLabel(file, labelToggleTimingLogs, timingLogs);
    }
    showDevicesSettings(devicesMenu());
}

CGlutMenu* fileMenu()
{
    return menuBar.GetSubMenu(menuBar.FindItem(labelFile));
}

CGlutMenu* paletteMenu()
{
    return menuBar.GetSubMenu(menuBar.FindItem(labelPalette));
}

CGlutMenu* devicesMenu()
{
    return menuBar.GetSubMenu(menuBar.FindItem(labelDevices));
}
