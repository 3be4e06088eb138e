// The work-group shape of the frame runs: square groups of widestGroupSide
// work-items a side where the device and the built kernels allow that many,
// else the largest smaller square that fits.
#pragma once
#include "platform/opencl_loader.h"

// The side of the kernel's local tile, and so of the widest work-group. The
// build passes it to the kernel source as the macro `group_side`, so the
// tile and the groups cannot disagree.
constexpr int widestGroupSide = 16;
inline constexpr const char* groupSideMacro = "group_side";

// The largest side of widestGroupSide, halved down to 1, whose square group fits the
// device's work-group and per-dimension work-item limits and the work-group
// limit of each given kernel (null kernels are skipped). A limit that
// cannot be read limits nothing.
int fittingGroupSide(const platform::OpenCLApi& cl, cl_device_id device, const cl_kernel* kernels,
                     int kernelCount);
