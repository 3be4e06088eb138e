// Error texts of OpenCL result codes, and the frame run's reports on a
// scripted device: memory objects made once per build, failing arguments,
// enqueue, acquire and read-back, the texture index bound, the shared
// texture ring, and the exit when the memory objects cannot be made.
#include <gtest/gtest.h>

#include <unistd.h>

#include "app/state.h"
#include "compute/opencl_errors.h"
#include "compute/opencl_frame.h"
#include "compute/opencl_work_group.h"
#include "opencl_fake_api.h"
#include "toolkit/message_overlay.h"

namespace {

TEST(OpenCLErrorTexts, NamesOfResultCodes)
{
    // Codes without a name print as the 32-bit hex value and then the decimal value: -5 gives
    // fffffffb and 26 gives 1a.
    const std::pair<cl_int, const char*> cases[] = {
        {0, "CL_SUCCESS"},
        {-2, "CL_DEVICE_NOT_AVAILABLE "},
        {-6, "CL_OUT_OF_HOST_MEMORY "},
        {-30, "CL_INVALID_VALUE"},
        {-32, "CL_INVALID_PLATFOR"},
        {-33, "CL_INVALID_DEVICE"},
        {-5, "Unknown error code fffffffb (-5)"},
        {-36, "Unknown error code ffffffdc (-36)"},
        {-54, "Unknown error code ffffffca (-54)"},
        {26, "Unknown error code 1a (26)"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(clErrorName(code), name) << code;
    // The exact length is checked, so the text has no padding.
    EXPECT_EQ(clErrorName(-32).size(), 18u);
}

TEST(OpenCLErrorTexts, ReportLineOnlyForFailures)
{
    // A zero code prints nothing; each failure prints one line with the call, the code and its
    // name.
    testing::internal::CaptureStdout();
    checkCLError(0, "clFinish");
    checkCLError(-36, "clFinish");
    checkCLError(-30, "clSetKernelArg");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "clFinish failed at line188 failed. Error code -36 Unknown error code ffffffdc (-36)\n"
              "clSetKernelArg failed at line188 failed. Error code -30 CL_INVALID_VALUE\n");
}

// A built state on the scripted device: 16 x 16 image, both kernels.
class OpenCLFrameRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = openCLState.api;
        savedSide = localWorkSize;
        // The widest groups, whatever an earlier build on the real device
        // chose.
        localWorkSize = widestGroupSide;
        // Guards against writing scripted handles over a state that is still built.
        ASSERT_FALSE(openCLState.initialised);
        fakecl::world = {};
        openCLState.api = &fakecl::api;
        openCLState.width = openCLState.height = 16;
        openCLState.context = fakecl::handle<cl_context>(5);
        openCLState.queue = fakecl::handle<cl_command_queue>(6);
        openCLState.kernels[0] = openCLState.kernels[1] = fakecl::handle<cl_kernel>(7);
        // Without interop, the frame writes a memory buffer that is read back into host.
        openCLState.interop = false;
        // Cleared so the first run must make the buffer.
        openCLState.buffersMade = false;
        openCLState.memObjects.clear();
        statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 60.0f);
        host.assign(16 * 16, 0);
        r.maxIters = 10;
    }
    void TearDown() override
    {
        statusOverlay.reset();
        openCLState.context = nullptr;
        openCLState.queue = nullptr;
        fakecl::detach(saved);
        localWorkSize = savedSide;
    }
    // Clears the recorded calls so each run sees only its own.
    std::string run(int useDouble = 0, std::size_t index = 0)
    {
        fakecl::world.calls.clear();
        testing::internal::CaptureStdout();
        computeFrameCL(0, host.data(), textures, useDouble, r, index);
        return testing::internal::GetCapturedStdout();
    }
    // Twelve kernel arguments: 0, 1, 9 and 11 are 4 bytes, 10 is 8, and 2 to 8 take the real size.
    // argCalls(8) therefore gives "arg 2 8" through "arg 8 8".
    static std::vector<std::string> argCalls(size_t realSize)
    {
        std::vector<std::string> calls{"arg 0 4", "arg 1 4"};
        for (int i = 2; i <= 8; ++i)
            calls.push_back("arg " + std::to_string(i) + " " + std::to_string(realSize));
        calls.insert(calls.end(), {"arg 9 4", "arg 10 8", "arg 11 4"});
        return calls;
    }
    static std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    const platform::OpenCLApi* saved = nullptr;
    int savedSide = 0;
    std::vector<std::uint16_t> host;
    std::vector<unsigned int> textures{5, 6};
    FractalRecord r;
};

TEST_F(OpenCLFrameRun, FirstFrameMakesTheBufferLaterFramesOnlyReadBack)
{
    EXPECT_EQ(run(1), "");
    // The first frame makes one buffer and passes 8-byte reals for the double kernel.
    EXPECT_EQ(fakecl::world.calls, join(join({"buffer"}, argCalls(8)), {"enqueue", "read"}));
    EXPECT_TRUE(openCLState.buffersMade);
    EXPECT_EQ(openCLState.memObjects.size(), 1u);
    EXPECT_EQ(run(0), "");
    // A later frame makes no buffer, and the single kernel gets 4-byte reals.
    EXPECT_EQ(fakecl::world.calls, join(argCalls(4), {"enqueue", "read"}));
    const size_t side = widestGroupSide;
    // Both dimensions of the local size use the group side.
    EXPECT_EQ(fakecl::world.localSize, (std::vector<size_t>{side, side}));
    EXPECT_TRUE(statusOverlay->Messages().empty());
}

TEST_F(OpenCLFrameRun, ASingleWorkItemDeviceRunsOneByOneGroups)
{
    localWorkSize = 1;
    run();
    EXPECT_EQ(fakecl::world.localSize, (std::vector<size_t>{1, 1}));
}

TEST_F(OpenCLFrameRun, FailedArgumentsAreReportedAndTheFrameGoesOn)
{
    // A failure on argument 3 only prints the check line; one on argument 11 also posts the panel
    // message.
    fakecl::world.failArg = 3;
    EXPECT_EQ(run(), "clSetKernelArg failed at line188 failed. Error code -50 Unknown error code "
                     "ffffffce (-50)\n");
    EXPECT_TRUE(statusOverlay->Messages().empty());

    fakecl::world.failArg = 11;
    EXPECT_EQ(run(), "clSetKernelArg failed at line188 failed. Error code -50 Unknown error code "
                     "ffffffce (-50)\nCould not set kernel arg\n");
    EXPECT_EQ(statusOverlay->Messages(), std::vector<std::string>{"Could not set kernel arg"});
    // After a failed argument the frame is still enqueued and read back.
    EXPECT_EQ(fakecl::world.calls, join(argCalls(4), {"enqueue", "read"}));
}

TEST_F(OpenCLFrameRun, FailedEnqueueAndReadBackGoToConsoleAndPanel)
{
    fakecl::world.enqueueError = -54;
    EXPECT_EQ(run(), "Could not enqueue task: Error Code -54\n");
    // Even a failed enqueue is followed by the read-back.
    EXPECT_EQ(fakecl::world.calls.back(), "read");
    fakecl::world.enqueueError = 0;
    fakecl::world.readError = -5;
    EXPECT_EQ(run(), "Could not read back buffer: Error Code -5\n");
    EXPECT_EQ(statusOverlay->Messages(),
              (std::vector<std::string>{"Could not enqueue task: Error Code -54",
                                        "Could not read back buffer: Error Code -5"}));
    // The read failure is the last one recorded.
    EXPECT_EQ(openCLState.lastError, -5);
}

TEST_F(OpenCLFrameRun, AnIndexBeyondTheTexturesComputesNothing)
{
    // Index 2 is past the two textures. The frame stops before any call and makes no buffer.
    EXPECT_EQ(run(0, 2), "Error texture Id goes beyond bounds of texure buffer. Id is 2, num "
                         "textures is : 0\n");
    EXPECT_TRUE(fakecl::world.calls.empty());
    EXPECT_FALSE(openCLState.buffersMade);
}

TEST_F(OpenCLFrameRun, SharedFramesWriteTheirOwnTextureAndWaitForItsRelease)
{
    // With interop, the first frame wraps both textures, then acquires, runs and releases only the
    // object for its own index, waiting after the enqueue and after the release.
    openCLState.interop = true;
    EXPECT_EQ(run(0, 0), "");
    // Textures 5 and 6 are wrapped as memory objects 2 and 3.
    EXPECT_EQ(fakecl::world.calls,
              join(join({"texture 5", "texture 6", "acquire 1 2"}, argCalls(4)),
                   {"enqueue", "finish", "release 1 2", "finish"}));
    // The second frame reuses the wrapped objects and acquires object 3.
    EXPECT_EQ(run(0, 1), "");
    EXPECT_EQ(fakecl::world.calls, join(join({"acquire 1 3"}, argCalls(4)),
                                        {"enqueue", "finish", "release 1 3", "finish"}));
    EXPECT_EQ(openCLState.memObjects.size(), 2u);
}

TEST_F(OpenCLFrameRun, AFailedAcquireIsReportedAfterTheArguments)
{
    openCLState.interop = true;
    // The failed acquire is reported after the arguments are set, and the call list still ends
    // with a finish.
    fakecl::world.acquireError = -5;
    EXPECT_EQ(run(0, 1), "clEnqueueAcquireGLObjects failed at line188 failed. Error code -5 Unknown "
                         "error code fffffffb (-5)\nCould not acquire GL objects\n");
    EXPECT_EQ(statusOverlay->Messages(), std::vector<std::string>{"Could not acquire GL objects"});
    EXPECT_EQ(fakecl::world.calls.back(), "finish");
}

TEST_F(OpenCLFrameRun, NoHostImageWithoutSharingComputesNothing)
{
    fakecl::world.calls.clear();
    testing::internal::CaptureStdout();
    // A null host image without interop prints a message and makes no calls.
    computeFrameCL(0, nullptr, textures, 0, r, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No host image for the OpenCL read-back\n");
    EXPECT_TRUE(fakecl::world.calls.empty());
}

// Runs in the death-test child. stdout is sent to stderr so EXPECT_EXIT's pattern sees the printed
// text. A failed creation should end the process with code 7; the _Exit(0) is reached only if
// computeFrameCL returns, and that exit code fails the expectation.
void runWithFailingCreation(bool sharing)
{
    ::dup2(2, 1);
    openCLState.interop = sharing;
    fakecl::world.createError = -30;
    std::vector<std::uint16_t> host(16 * 16);
    computeFrameCL(0, host.data(), {5, 6}, 0, FractalRecord{}, 0);
    std::_Exit(0);
}

using OpenCLFrameRunDeathTest = OpenCLFrameRun;

TEST_F(OpenCLFrameRunDeathTest, MemoryObjectsThatCannotBeMadeEndTheProcessWithSeven)
{
    // The threadsafe style re-runs the test binary for the child, which avoids forking a process
    // that has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runWithFailingCreation(false), ::testing::ExitedWithCode(7),
                "\nCould not create memory buffer: \nCL_INVALID_VALUE\n$");
    // With sharing, each of the two textures reports its failed wrap before the exit message.
    EXPECT_EXIT(runWithFailingCreation(true), ::testing::ExitedWithCode(7),
                "\nclCreateFromGLTexture2D returned -30 CL_INVALID_VALUE\n"
                "clCreateFromGLTexture2D returned -30 CL_INVALID_VALUE\n"
                "Could not create memory buffer \\(from texture\\): \nCL_INVALID_VALUE\n$");
}

}  // namespace
