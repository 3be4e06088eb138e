// The real zentrop binary under X: start-up lines, window size and depth,
// closing the window, and running with no display at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/child_process.h"

using namespace std::chrono_literals;
using testsupport::ChildProcess;

namespace {

// True when `wanted` occur in `text` as whole lines, in this order (other
// lines may come between them).
::testing::AssertionResult linesInOrder(const std::string& text, const std::vector<std::string>& wanted)
{
    const auto got = testsupport::lines(text);
    size_t at = 0;
    for (const auto& w : wanted) {
        while (at < got.size() && got[at] != w)
            ++at;
        if (at == got.size())
            return ::testing::AssertionFailure() << "missing or out of order: \"" << w << "\" in\n" << text;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// Starts zentrop, waits until its frame loop runs, asks it to close like a
// window manager would, and returns its exit code and output.
struct RunResult {
    std::optional<int> code;
    std::string out, err, size, title;
};

RunResult runAndClose(const std::string& awaitTitle, const ChildProcess::EnvChanges& env = {},
                      const std::vector<std::string>& args = {},
                      const std::string& program = testsupport::zentropBinary())
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess p(argv, env);
    RunResult r;
    const bool started = p.waitForOutput("OpenGL 2.0 is ", 60s);
    if (started) {
        // The window is looked for on the display the program uses.
        ChildProcess::EnvChanges display;
        if (auto it = env.find("DISPLAY"); it != env.end())
            display["DISPLAY"] = it->second;
        const auto xwin = [&](const std::string& action) {
            return testsupport::xwin(action, p.pid(), display);
        };
        // The final title replaces the first one right after the line above;
        // a busy machine may take seconds to get there.
        const auto giveUp = std::chrono::steady_clock::now() + 60s;
        while ((r.title = xwin("title")) != awaitTitle &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(100ms);
        r.size = xwin("size");
        xwin("close");
    }
    r.code = p.waitExit(60s);
    r.out = p.out();
    r.err = p.err();
    return r;
}

// The test display has depth 24, so the 10-bit request falls back to 8.
const std::string eightBitTitle = "Zentrop with OpenCL V2.0 (8-bits per channel) :";

}  // namespace

// The test display has depth 24: the 10-bit request still opens a window.
TEST(StartupBinary, StartsInOrderAndShutsDownWhenTheWindowCloses)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb (scripts/test.sh)";
    // An empty vendor folder hides every OpenCL platform from the ICD loader.
    RunResult r = runAndClose(eightBitTitle, {{"OCL_ICD_VENDORS", "/nonexistent-opencl-vendors"}});
    ASSERT_TRUE(r.code.has_value()) << "did not end after the close request:\n" << r.out;
    EXPECT_EQ(*r.code, 0) << r.out << r.err;
    const std::string threads = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_TRUE(linesInOrder(r.out, {
        "Maximum CPU threads: " + threads,
        "No OpenCL devices are available. Reverting to CPU rendering",
        "Set RGBA mode 10:10:10:2",
        "Set RGBA mode 10:10:10:2",
        "Running on CPU with " + threads + " threads in Single precision",
        "OpenGL 2.0 is Available",
        "Releasing OpenCL resources ...[DONE]",
        "Shutting down threads",
        "Shutting down threads",
        "Thread shutdown complete",
    }));
    EXPECT_EQ(testsupport::lines(r.out).back(), "Thread shutdown complete");
    // The test display is 1920 x 1080.
    EXPECT_EQ(r.size, "1728x972");
    EXPECT_EQ(r.title, eightBitTitle);
}

// The start-up line names the precision that runs, and the program's own
// path is no option: started from a folder named "inst--cpu", with no
// OpenCL device, the run falls back to the CPU without a "CPU Threads: "
// line from the path.
TEST(StartupBinary, NamesExtendedPrecisionAndIgnoresItsOwnPath)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb (scripts/test.sh)";
    std::string dirTemplate = (std::filesystem::temp_directory_path() / "zentrop-path-XXXXXX").string();
    ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
    const std::filesystem::path dir = dirTemplate;
    std::filesystem::create_directory(dir / "inst--cpu");
    // A link keeps the fonts next to the real executable reachable.
    const std::filesystem::path program = dir / "inst--cpu" / "zentrop";
    std::filesystem::create_symlink(testsupport::zentropBinary(), program);

    RunResult r = runAndClose(eightBitTitle, {{"OCL_ICD_VENDORS", "/nonexistent-opencl-vendors"}},
                              {"--extended"}, program.string());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(r.code.has_value()) << r.out;
    EXPECT_EQ(*r.code, 0) << r.out << r.err;
    const std::string threads = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_TRUE(linesInOrder(r.out, {
        "No OpenCL devices are available. Reverting to CPU rendering",
        "Running on CPU with " + threads + " threads in Extended precision",
    }));
    EXPECT_EQ(r.out.find("CPU Threads: "), std::string::npos) << r.out;
}

TEST(StartupBinary, TenBitScreenGivesATenBitContext)
{
    // A private X server of depth 30; it picks a free display number itself
    // and writes it to its standard output.
    ChildProcess server({"Xvfb", "-displayfd", "1", "-screen", "0", "1366x768x30", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForOutput("\n", 20s)) << server.err();
    std::string display = ":";
    display += server.out().substr(0, server.out().find('\n'));

    RunResult r = runAndClose("Zentrop with OpenCL V2.0 (10-bits per channel) :", {{"DISPLAY", display}});
    ASSERT_TRUE(r.code.has_value());
    EXPECT_EQ(*r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.title, "Zentrop with OpenCL V2.0 (10-bits per channel) :") << r.out;
    EXPECT_EQ(r.size, "1229x691");
}

TEST(StartupBinary, NoDisplayMeansNoWindowAndExitCode100)
{
    std::string out;
    auto code = testsupport::runToEnd({testsupport::zentropBinary()}, &out, 60s, {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 100);
    EXPECT_TRUE(linesInOrder(out, {"Could not create window. Aborting"})) << out;
}
