// Keeps the ticks and availability of the menu tree's items in step with
// the settings: the commands call these after a change, the tree calls them
// once when it is built. Items are found by label. Main thread only.
#pragma once

#include <string>

#include "toolkit/glut_menu.h"

// Sets the tick, or the availability, of the item of `menu` labelled
// `label`; nothing when there is no such item.
void tickByLabel(GlutMenu::CGlutMenu* menu, const std::string& label, bool on);
void enableByLabel(GlutMenu::CGlutMenu* menu, const std::string& label, bool on);

// Ticks the palette in use and "Auto-switch". A null menu is ignored.
void updatePaletteMenuTicks(GlutMenu::CGlutMenu* paletteMenu);

// Availability of "Extended precision (CPU only)" and the ticks of the two
// precision items of the Devices menu. A null menu is ignored.
void updatePrecisionTicks(GlutMenu::CGlutMenu* devicesMenu);

// Every tick and availability that shows a setting, from the settings as
// they are: the palette, "Cycle" (ticked while cycling, not during a
// benchmark), "Toggle Timing Logs" and the whole Devices menu. Run after
// each change of settings; menus not built yet are skipped.
void showSettingsInMenus();

// The sub-menu of the bar item "File"; null before the tree is built.
GlutMenu::CGlutMenu* fileMenu();
// The sub-menu of the bar item "Palette"; null before the tree is built.
GlutMenu::CGlutMenu* paletteMenu();
// The sub-menu of the bar item "Devices"; null before the tree is built.
GlutMenu::CGlutMenu* devicesMenu();
