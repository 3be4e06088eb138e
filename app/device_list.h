// The OpenCL devices as the menus see them: the device list of openCLState,
// in order (device index i is element i). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "compute/opencl_state.h"

// The device list, in order.
const std::vector<OpenCLDeviceRecord>& menuDevices();
// The device at `index`; null when the index is outside the list (-1 too).
const OpenCLDeviceRecord* menuDevice(std::int64_t index);
