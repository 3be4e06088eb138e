// The Devices menu and its "CPU Threads" sub-menu: switching between the CPU
// pool and the OpenCL devices, precision, the GLSL display path, sharing and
// synchronous mode, the thread count, and the System Information box. Main
// thread only.
#pragma once

#include "toolkit/glut_menu.h"

// Callback of the Devices menu. Position 0 is "CPU", positions 1..D the D
// devices (device index = position - 1); every other item by its label.
// Requests one frame, and a kernel build when the device, the shader item or
// the sharing item changed what the kernels must be built for.
void devicesMenuCallback(int& item, GlutMenu::CGlutMenu* menu, void* userData);

// Sets every tick and availability of the Devices menu from the settings,
// and interopInUse from the sharing rule: when the menu tree is built and
// after each choice in the menu. A null menu is ignored.
void showDevicesSettings(GlutMenu::CGlutMenu* menu);

// Once per pass of the frame loop: when the kernel build for the latest
// request failed (the OpenCL thread reported it), says so ("Using the CPU
// instead") and computes on the CPU, as the "CPU" item does; choosing the
// device again then builds again.
void useCpuAfterFailedBuild();

// Callback of "CPU Threads": item n sets cpuThreadCount to n + 1.
void threadsMenuCallback(int& item, GlutMenu::CGlutMenu* menu, void* userData);

// Ticks exactly the "CPU Threads" item whose number is cpuThreadCount (none
// when the count is outside the menu). A null menu is ignored.
void tickThreadCount(GlutMenu::CGlutMenu* threadsMenu);
