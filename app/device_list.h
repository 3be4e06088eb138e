// The OpenCL devices as the menus see them: the device list of openCLState,
// in order (device index i is element i). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compute/opencl_state.h"

// The device list, in order.
const std::vector<OpenCLDeviceRecord>& menuDevices();
// The device at `index`; null when the index is outside the list (-1 too).
const OpenCLDeviceRecord* menuDevice(std::int64_t index);

// A device as tests describe it: name, double support, sharing support.
struct MenuDevice {
    std::string name;
    bool hasDouble = false;
    bool glSharing = false;
};

// Replaces the device list with devices that have no OpenCL handles (tests;
// the program fills the list by enumerating the devices).
void setMenuDevices(const std::vector<MenuDevice>& devices);
