// One frame on the OpenCL device: runs the built kernel for `record` and
// leaves the image in `host` (buffer mode) or in textures[index] (sharing).
// Only the frame step calls it, and only once the kernels are ready.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compute/fractal_record.h"

void computeFrameCL(int type, std::uint16_t* host, const std::vector<unsigned int>& textures,
                    int useDouble, const FractalRecord& record, std::size_t index);
