// A shared texture goes back to the OpenCL device only once the main
// thread's OpenGL draws from it are finished: the frame run on the
// dispatcher thread (no OpenGL context there) waits for them. The device is
// the scripted one, since this machine has none that shares textures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/state.h"
#include "compute/opencl_fake_api.h"
#include "compute/opencl_frame.h"

namespace {

using namespace std::chrono_literals;

std::atomic<int> acquires{0};
std::atomic<int> acquiresWhileDrawn{0};

// Texture names 4 and 5 are wrapped as memory objects 1 and 2.
cl_int watchedAcquire(cl_command_queue, cl_uint, const cl_mem* m, cl_uint, const cl_event*,
                      cl_event*)
{
    const std::size_t index = static_cast<std::size_t>(fakecl::memIndex(*m) - 1);
    if (sharedTextureReads.drawing(index))
        ++acquiresWhileDrawn;
    ++acquires;
    return CL_SUCCESS;
}

class SharedTextureOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakecl::world = {};
        api = fakecl::api;
        api.EnqueueAcquireGLObjects = watchedAcquire;
        savedApi = openCLState.api;
        openCLState.api = &api;
        openCLState.interop = true;
        openCLState.width = openCLState.height = 16;
        openCLState.kernels[0] = openCLState.kernels[1] = fakecl::handle<cl_kernel>(7);
        acquires = 0;
        acquiresWhileDrawn = 0;
    }
    void TearDown() override
    {
        fakecl::detach(savedApi);
    }

    static void runFrame(std::size_t index)
    {
        FractalRecord record;
        record.xMin = record.yMin = -2;
        record.xMax = record.yMax = 2;
        record.maxIters = 8;
        record.maxSizeSquared = 4;
        testing::internal::CaptureStdout();
        computeFrameCL(0, nullptr, textures, 0, record, index);
        testing::internal::GetCapturedStdout();
    }

    static inline const std::vector<unsigned int> textures = {4, 5};
    platform::OpenCLApi api{};
    const platform::OpenCLApi* savedApi = nullptr;
};

TEST_F(SharedTextureOrder, ThreadsTheDeviceWaitsForTheDrawsOfItsTexture)
{
    // The main thread draws texture 1 (the one shown) while the dispatcher's
    // frame, which the ring sends to texture 1 next, starts.
    sharedTextureReads.beginDraw(1);
    std::thread dispatcher([] { runFrame(1); });
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(acquires.load(), 0) << "the device took the texture while OpenGL still read it";
    sharedTextureReads.endDraw(1);
    dispatcher.join();
    EXPECT_EQ(acquires.load(), 1);
    EXPECT_EQ(acquiresWhileDrawn.load(), 0);
}

TEST_F(SharedTextureOrder, ThreadsADrawOfTheOtherTextureDoesNotHoldTheFrame)
{
    sharedTextureReads.beginDraw(0);
    std::thread dispatcher([] { runFrame(1); });
    dispatcher.join();
    sharedTextureReads.endDraw(0);
    EXPECT_EQ(acquires.load(), 1);
    EXPECT_EQ(acquiresWhileDrawn.load(), 0);
}

}  // namespace
