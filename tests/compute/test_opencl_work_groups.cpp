// Work-groups that fit the device: a build on a scripted device with small
// work-group or work-item limits makes frames run in the largest square
// group those limits allow, and the enqueue is accepted.
#include <gtest/gtest.h>

#include "app/state.h"
#include "compute/opencl_build.h"
#include "compute/opencl_devices.h"
#include "compute/opencl_frame.h"
#include "opencl_fake_api.h"

namespace {

struct Limits {
    const char* what;
    size_t deviceGroup;                // CL_DEVICE_MAX_WORK_GROUP_SIZE
    std::vector<size_t> itemSizes;     // CL_DEVICE_MAX_WORK_ITEM_SIZES, empty: 1024 each
    size_t kernelGroup;                // CL_KERNEL_WORK_GROUP_SIZE
    size_t side;                       // of the groups the frames run
    bool hasDouble = true;             // false: only the float kernel is built
};

TEST(OpenCLWorkGroups, FramesRunTheLargestSquareGroupEveryLimitAllows)
{
    // Each build starts afresh: a large side follows a small one.
    const Limits cases[] = {
        {"device group limit 1", 1, {}, 1024, 1},
        {"no limit below 256", 256, {}, 256, 16},
        {"device group limit 64", 64, {}, 1024, 8},
        {"device group limit 128", 128, {}, 1024, 8},
        {"kernel group limit 64", 1024, {}, 64, 8},
        {"kernel group limit 1", 1024, {}, 1, 1},
        {"kernel group limit 128", 1024, {}, 128, 8},
        {"4 work-items in dimension 0", 1024, {4, 1024, 64}, 1024, 4},
        {"2 work-items in dimension 1", 1024, {1024, 2, 1}, 1024, 2},
        {"float kernel only, group limit 64", 1024, {}, 64, 8, false},
    };
    const platform::OpenCLApi* saved = openCLState.api;
    const int savedSide = localWorkSize;
    openCLState.api = &fakecl::api;
    for (const Limits& c : cases) {
        SCOPED_TRACE(c.what);
        fakecl::world = {};
        fakecl::Device device{"Dev", "1.2", c.hasDouble ? "cl_khr_fp64" : ""};
        device.maxWorkGroup = c.deviceGroup;
        device.maxItemSizes = c.itemSizes;
        fakecl::world.platforms = {{"P", {device}}};
        fakecl::world.kernelWorkGroup = c.kernelGroup;
        testing::internal::CaptureStdout();
        enumerateCLDevices(false);
        KernelBuildSettings settings;
        settings.device = openCLState.devices[0];
        settings.width = settings.height = 64;
        settings.source = "source";
        buildKernels(settings);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(localWorkSize.load(), int(c.side));

        std::vector<std::uint16_t> host(64 * 64);
        FractalRecord r;
        r.maxIters = 10;
        for (int useDouble : {int(c.hasDouble), 0}) {
            testing::internal::CaptureStdout();
            computeFrameCL(0, host.data(), {5, 6}, useDouble, r, 0);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "double " << useDouble;
            EXPECT_EQ(fakecl::world.localSize, (std::vector<size_t>{c.side, c.side}));
        }
        releaseOpenCL();
        openCLState.devices.clear();
    }
    fakecl::detach(saved);
    localWorkSize = savedSide;
}

}  // namespace
