/*
 * Picks the square work-group side for the frame runs. GroupLimits starts at what the widest group
 * needs, and readDeviceLimits and readKernelLimit only lower it with each limit that can be read.
 * fittingGroupSide then halves widestSide until the square fits every limit.
 */
#include "compute/opencl_work_group.h"

#include <algorithm>
#include <vector>

namespace {

constexpr size_t widestSide = widestGroupSide;

// The device's limits: work-items per group, and per group in dimensions 0
// and 1. Unreadable ones stay at what the widest group needs.
struct GroupLimits {
    size_t items = widestSide * widestSide;
    size_t width = widestSide, height = widestSide;
};

void readDeviceLimits(const platform::OpenCLApi& cl, cl_device_id device, GroupLimits& limits)
{
    size_t items = 0;
    if (cl.GetDeviceInfo(device, CL_DEVICE_MAX_WORK_GROUP_SIZE, sizeof items, &items, nullptr) ==
        CL_SUCCESS)
        limits.items = std::min(limits.items, items);

    size_t bytes = 0;
    // The first query asks only for the byte size of the per-dimension array, so the second can
    // read every dimension the device reports; fewer bytes than one size_t leaves width and height
    // as they were.
    if (cl.GetDeviceInfo(device, CL_DEVICE_MAX_WORK_ITEM_SIZES, 0, nullptr, &bytes) != CL_SUCCESS ||
        bytes < sizeof(size_t))
        return;
    std::vector<size_t> sizes(bytes / sizeof(size_t), 0);
    if (cl.GetDeviceInfo(device, CL_DEVICE_MAX_WORK_ITEM_SIZES, sizes.size() * sizeof(size_t),
                         sizes.data(), nullptr) != CL_SUCCESS)
        return;
    limits.width = std::min(limits.width, sizes[0]);
    if (sizes.size() > 1)
        limits.height = std::min(limits.height, sizes[1]);
}

void readKernelLimit(const platform::OpenCLApi& cl, cl_device_id device, cl_kernel kernel,
                     GroupLimits& limits)
{
    size_t items = 0;
    if (kernel && cl.GetKernelWorkGroupInfo(kernel, device, CL_KERNEL_WORK_GROUP_SIZE, sizeof items,
                                            &items, nullptr) == CL_SUCCESS)
        limits.items = std::min(limits.items, items);
}

}  // namespace

int fittingGroupSide(const platform::OpenCLApi& cl, cl_device_id device, const cl_kernel* kernels,
                     int kernelCount)
{
    GroupLimits limits;
    readDeviceLimits(cl, device, limits);
    for (int k = 0; k < kernelCount; ++k)
        readKernelLimit(cl, device, kernels[k], limits);
    size_t side = widestSide;
    // With a limit of 128 items, 16 * 16 = 256 does not fit, so the side halves to 8 (64 items).
    // The loop stops at 1 even when 1 exceeds a limit.
    while (side > 1 && (side * side > limits.items || side > limits.width || side > limits.height))
        side /= 2;
    return static_cast<int>(side);
}
