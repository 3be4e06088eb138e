// Kernels ready as after a build that ended well, without an OpenCL thread:
// a request, taken and finished.
#pragma once
#include "compute/compute_state.h"

inline void markKernelsBuilt()
{
    const std::uint64_t request = kernelBuildState.request();
    kernelBuildState.take();
    kernelBuildState.finish(request, true);
}
