// The window's menu tree under `menuBar`: File (with the Fractals, Julia and
// Barnsley sub-menus), Palette, Zoom and Devices (with CPU Threads), built
// once at start-up. The ticks that commands change later are kept in step
// by app/menu_ticks.h, and the Devices menu's by showDevicesSettings. Main
// thread only.
#pragma once

// Builds the whole tree on `menuBar` from the current settings, the device
// list and the window size. Sets interopInUse from the sharing test.
void buildMenus();
