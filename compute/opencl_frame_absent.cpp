// Without the OpenCL back end no device exists, `kernelsReady` is never set
// and the frame step never reaches the device: this body is never run.
#include "compute/opencl_frame.h"

void computeFrameCL(int, std::uint16_t*, const std::vector<unsigned int>&, int, const FractalRecord&,
                    std::size_t)
{
}
