// The work-group shape of the frame runs: square groups of 16 x 16
// work-items where the device and the built kernels allow that many, else
// the largest smaller square that fits (the kernel's local tile takes any
// side up to 16).
#pragma once
#include "platform/opencl_loader.h"

// The largest side of 16, 8, 4, 2 and 1 whose square group fits the
// device's work-group and per-dimension work-item limits and the work-group
// limit of each given kernel (null kernels are skipped). A limit that
// cannot be read limits nothing.
int fittingGroupSide(const platform::OpenCLApi& cl, cl_device_id device, const cl_kernel* kernels,
                     int kernelCount);
