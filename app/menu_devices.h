// The OpenCL devices as the menus see them: name, double-precision and
// OpenGL-sharing support of each device in device-list order (start-up
// copies the enumerated list here), the sharing test and the kernel build
// request. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MenuDevice {
    std::string name;
    bool hasDouble = false;
    bool glSharing = false;
};

// The device list, in order; device index i is element i.
std::vector<MenuDevice> menuDevices();
// The device at `index`; null when the index is outside the list (-1 too).
const MenuDevice* menuDevice(std::int64_t index);
// Sharing can be used now: not cpuMode, useGL2, the chosen device supports
// it and interopAllowed.
bool menuInteropAvailable();
// Asks the OpenCL thread for a new kernel build.
void menuRequestKernelBuild();

// Replaces the device list the menus see (tests; a run without the OpenCL
// back end has none).
void setMenuDevices(std::vector<MenuDevice> devices);
