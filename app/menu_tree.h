// The window's menu tree under `menuBar`: File (with the Fractals, Julia and
// Barnsley sub-menus), Palette, Zoom and Devices (with CPU Threads), built
// once at start-up, and the routines that keep the Palette and precision
// ticks in step with the settings. Main thread only.
#pragma once

#include <string>

#include "toolkit/glut_menu.h"

// Builds the whole tree on `menuBar` from the current settings, the device
// list and the window size. Sets interopInUse from the sharing test.
void buildMenus();

// Sets the tick, or the availability, of the item of `menu` labelled
// `label`; nothing when there is no such item.
void tickByLabel(GlutMenu::CGlutMenu* menu, const std::string& label, bool on);
void enableByLabel(GlutMenu::CGlutMenu* menu, const std::string& label, bool on);

// Ticks the palette in use and "Auto-switch". A null menu is ignored.
void updatePaletteMenuTicks(GlutMenu::CGlutMenu* paletteMenu);

// Availability of "Extended precision (CPU only)" and the ticks of the two
// precision items of the Devices menu. A null menu is ignored.
void updatePrecisionTicks(GlutMenu::CGlutMenu* devicesMenu);

// The sub-menu of the bar item "Palette"; null before the tree is built.
GlutMenu::CGlutMenu* paletteMenu();
// The sub-menu of the bar item "Devices"; null before the tree is built.
GlutMenu::CGlutMenu* devicesMenu();

// Sets the tick of the Devices menu item labelled `label`; nothing when the
// menu or the item does not exist.
void setDevicesMenuTick(const std::string& label, bool on);
