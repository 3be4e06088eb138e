// The real binary on the PoCL device: start-up chooses the device, the
// first frame asks for the kernel build, frames are computed on it, and the
// OpenCL thread ends with the program; a build the compiler refuses leaves
// the program on the CPU. Also the --list printout.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "support/child_process.h"

using namespace std::chrono_literals;

namespace {

bool hasLine(const std::string& out, const std::regex& line)
{
    const auto lines = testsupport::lines(out);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return std::regex_match(l, line); });
}

// Waits for `first` (when given), then for a whole frame-time line, closes
// the window and expects the program to end normally.
void expectFrameThenCleanEnd(testsupport::ChildProcess& p, const char* first = nullptr)
{
    const bool framed =
        (!first || p.waitForOutput(first, 120s)) && p.waitForOutput("Frame time ", 120s);
    p.waitForOutput(" s\n", 10s);
    testsupport::closeWindowOf(p);
    const auto code = p.waitExit(60s);
    ASSERT_TRUE(framed) << p.out() << p.err();
    ASSERT_TRUE(code.has_value()) << p.out();
    EXPECT_EQ(*code, 0) << p.out() << p.err();
}

TEST(OpenCLBinary, ListPrintsThePoclDeviceAndEnds)
{
    std::string out;
    const auto code = testsupport::runToEnd({testsupport::zentropBinary(), "--list"}, &out, 60s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(std::regex_search(out, std::regex(" Device ID: 1Portable Computing Language Version "
                                                  "OpenCL [^\n]+ RAM: [0-9]+ MB, Double Precision: "
                                                  "Yes\nOpenGL interop: No\n\n")))
        << out;
}

TEST(OpenCLBinary, FramesAreComputedOnThePoclDevice)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb (scripts/test.sh)";
    for (const char* precision : {"", "--double"}) {
        SCOPED_TRACE(precision);
        std::vector<std::string> argv{testsupport::zentropBinary()};
        if (*precision)
            argv.push_back(precision);
        testsupport::ChildProcess p(argv);
        ASSERT_NO_FATAL_FAILURE(expectFrameThenCleanEnd(p));

        const std::string out = p.out();
        const std::string wanted = *precision ? "Double" : "Single";
        EXPECT_TRUE(hasLine(out, std::regex("Running on device: pthread[^ ]*.*:OpenCL .* in " +
                                            wanted + " precision")))
            << out;
        if (!*precision) {
            EXPECT_TRUE(hasLine(out, std::regex("Double Precision Available"))) << out;
        }
        EXPECT_TRUE(hasLine(out, std::regex("OpenCL double precison on pthread.*:OpenCL .*"))) << out;
        EXPECT_TRUE(hasLine(out, std::regex("Not using interop"))) << out;
        EXPECT_EQ(testsupport::lines(out).back(), "Thread shutdown complete") << out;
        // The build comes before the first frame.
        EXPECT_LT(out.find("OpenCL double precison on "), out.find("Frame time ")) << out;
    }
}

// PoCL's compiler made to refuse every build: the first build fails, the
// CPU takes over and computes the frames, and the program ends normally.
TEST(OpenCLBinary, ARefusedBuildLeavesTheProgramDrawingOnTheCpu)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb (scripts/test.sh)";
    testsupport::ChildProcess p({testsupport::zentropBinary(), "--device0"},
                                {{"POCL_EXTRA_BUILD_FLAGS", "-fbogus-flag"}});
    ASSERT_NO_FATAL_FAILURE(expectFrameThenCleanEnd(p, "Using the CPU instead\n"));

    const std::string out = p.out();
    EXPECT_TRUE(std::regex_search(out, std::regex("\nCould not build program\nError code -43\n"
                                                  "Invalid build option: -fbogus-flag\n(.|\n)*"
                                                  "Using the CPU instead\n")))
        << out;
    // The frames after the fall-back are the CPU's: the device has no kernels.
    EXPECT_LT(out.find("Using the CPU instead"), out.rfind("Frame time ")) << out;
    EXPECT_EQ(testsupport::lines(out).back(), "Thread shutdown complete") << out;
}

}  // namespace
