// Closing the real program while it computes a frame that would take hours
// (Mandelbrot with 2,000,000,000 iterations), on the dispatcher thread or,
// in the benchmark's synchronous mode, for the main thread: on the CPU the
// frame is abandoned, on the OpenCL device the program stops waiting for the
// kernel after a fixed time. Either way the process ends with exit code 0
// and its shut-down lines soon after the close request.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/fractal_set_file.h"

using namespace std::chrono_literals;
using testsupport::ChildProcess;

namespace {

// A fresh folder with a set of one record that never finishes in a test.
class EndlessFrame {
public:
    EndlessFrame()
    {
        std::string dirTemplate = (std::filesystem::temp_directory_path() / "zentrop-quit-XXXXXX").string();
        if (!mkdtemp(dirTemplate.data()))
            throw std::runtime_error("cannot make a temporary folder");
        dir = dirTemplate;
        file = dir / "endless.frac2";
        testsupport::writeSetFile(file, {testsupport::mandelbrotRecord("Endless", 1, 2000000000)});
    }
    ~EndlessFrame() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir, file;
};

bool hasOpenCLDevice()
{
    std::string out;
    testsupport::runToEnd({testsupport::zentropBinary(), "--list"}, &out, 60s);
    return out.find("Device ID: 1") != std::string::npos;
}

TEST(ShutdownBinary, ClosingDuringAnEndlessFrameEndsSoonAfter)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb (scripts/test.sh)";
    const EndlessFrame set;
    struct Case {
        const char* name;
        const char* device;
        const char* mode;  // "" for the benchmark's own synchronous mode
        const char* started;  // printed once the frame is about to be computed
        std::chrono::milliseconds settle;
    };
    // --bench: loads the set and runs the benchmark in synchronous mode;
    // --async keeps the frames on the dispatcher thread, as in normal use.
    const Case cases[] = {
        {"CPU, dispatcher", "--cpu", "--async", "OpenGL 2.0 is ", 1500ms},
        {"OpenCL device, dispatcher", "--device0", "--async", "OpenCL double precison on ", 5000ms},
        {"CPU, synchronous", "--cpu", "", "OpenGL 2.0 is ", 2000ms},
        {"OpenCL device, synchronous", "--device0", "", "OpenCL double precison on ", 5000ms},
    };
    const bool device = hasOpenCLDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.device) == "--device0" && !device) {
            ADD_FAILURE() << "no OpenCL device (PoCL) to compute on";
            continue;
        }
        std::vector<std::string> args{testsupport::zentropBinary(), c.device,
                                      "--bench:" + set.file.string()};
        if (*c.mode)
            args.push_back(c.mode);
        ChildProcess p(args);
        ASSERT_TRUE(p.waitForOutput(c.started, 120s)) << p.out() << p.err();
        std::this_thread::sleep_for(c.settle);

        const auto asked = std::chrono::steady_clock::now();
        testsupport::closeWindowOf(p);
        const auto code = p.waitExit(60s);
        const auto took = std::chrono::steady_clock::now() - asked;
        ASSERT_TRUE(code.has_value()) << "still running 60 s after the close request\n" << p.out();
        EXPECT_EQ(*code, 0) << p.out() << p.err();
        // The program waits 2 s for a kernel; the frame would take hours. The
        // margin is for a heavily loaded machine.
        EXPECT_LT(took, 30s) << p.out();

        const std::string& out = p.out();
        const auto releasing = out.find("Releasing OpenCL resources ...[DONE]\n");
        const auto shutting = out.find("Shutting down threads\nShutting down threads\n", releasing);
        const auto complete = out.find("Thread shutdown complete\n", shutting);
        EXPECT_TRUE(releasing != std::string::npos && shutting != std::string::npos &&
                    complete != std::string::npos)
            << out;
        // The abandoned frame is never reported, nor the benchmark's total.
        EXPECT_EQ(out.find("Frame time "), std::string::npos) << out;
        EXPECT_EQ(out.find("Total rendering time "), std::string::npos) << out;
    }
}

}  // namespace
