// The menus of the running program, driven from the keyboard with xdotool:
// "Quit" in the File menu ends the program in order, choosing an OpenCL
// device in the Devices menu has the kernels built for it, the file
// dialogs start in the folder the program was started from, and a deep set
// passes through "Information" and "Save to disk" unchanged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/child_process.h"
#include "support/fractal_set_file.h"
#include "support/wait_for_state.h"
#include "support/window_tests.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ChildProcess;

bool xdotool(const std::string& args)
{
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// Types `keys` into the program's window, focused first. The keys are sent
// to that window, not to whichever has the focus: test programs running at
// the same time on the same display may take the focus.
bool type(const ChildProcess& p, const std::string& keys)
{
    const std::string window = testsupport::focusWindowOf(p.pid());
    return !window.empty() && xdotool("key --window " + window + " --delay 200 " + keys);
}

TEST(MenuBinary, QuitFromTheFileMenuShutsDownInOrder)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        ZENTROP_WINDOW_TEST_CANNOT_RUN("xdotool is not installed");
    ChildProcess p({testsupport::zentropBinary(), "--cpu2"});
    ASSERT_TRUE(p.waitForOutput("OpenGL 2.0 is ", 60s)) << p.out();

    // Enter opens "File"; Up wraps to its last item, "Quit"; Enter chooses it.
    ASSERT_TRUE(type(p, "Return Up Return"));
    ASSERT_EQ(p.waitExit(60s), 0) << p.out();

    const std::string& out = p.out();
    const auto released = out.find("Releasing OpenCL resources ...");
    const auto threads = out.find("Shutting down threads");
    const auto complete = out.find("Thread shutdown complete");
    ASSERT_NE(released, std::string::npos) << out;
    ASSERT_NE(threads, std::string::npos) << out;
    ASSERT_NE(complete, std::string::npos) << out;
    EXPECT_LT(released, threads);
    EXPECT_LT(threads, complete);
}

TEST(MenuBinary, ChoosingADeviceFromTheCpuBuildsItsKernels)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        ZENTROP_WINDOW_TEST_CANNOT_RUN("xdotool is not installed");
    std::string listing;
    testsupport::runToEnd({testsupport::zentropBinary(), "--list"}, &listing, 60s);
    if (listing.find(" Device ID: ") == std::string::npos)
        GTEST_SKIP() << "no OpenCL device";

    ChildProcess p({testsupport::zentropBinary(), "--cpu2"});
    ASSERT_TRUE(p.waitForOutput("OpenGL 2.0 is ", 60s)) << p.out();
    EXPECT_EQ(p.out().find("OpenCL double precison on "), std::string::npos);

    // "Devices" is the fourth bar item; its second item is the first device.
    ASSERT_TRUE(type(p, "Left Return Down Return"));
    EXPECT_TRUE(p.waitForOutput("OpenCL double precison on ", 120s)) << p.out();

    // Back to "File" and its last item, "Quit".
    ASSERT_TRUE(type(p, "Right Return Up Return"));
    EXPECT_EQ(p.waitExit(60s), 0) << p.out();
}

// The program moves its working directory to its own folder; the file
// dialogs still start in the folder it was started from. A stand-in zenity
// records the names it is given and cancels.
TEST(MenuBinary, TheFileDialogsStartWhereTheProgramWasStarted)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        ZENTROP_WINDOW_TEST_CANNOT_RUN("xdotool is not installed");
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zentrop-start-folder-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::create_directories(dir / "my sets");
    const auto log = dir / "names";
    std::ofstream(dir / "bin" / "zenity")
        << "#!/bin/sh\nfor a; do case \"$a\" in --filename=*) echo \"$a\" >> '" << log.string()
        << "';; esac; done\nexit 1\n";
    std::filesystem::permissions(dir / "bin" / "zenity", std::filesystem::perms::owner_all);
    const char* path = getenv("PATH");
    ChildProcess p({testsupport::zentropBinary(), "--cpu2"},
                   {{"PATH", (dir / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")}},
                   (dir / "my sets").string());
    ASSERT_TRUE(p.waitForOutput("OpenGL 2.0 is ", 60s)) << p.out();
    auto names = [&] {
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto lineCount = [&] {
        const std::string text = names();
        return std::count(text.begin(), text.end(), '\n');
    };

    // "File": "Load from disk" is third from the end, "Save to disk" second;
    // each dialog has been shown before the next keys are typed.
    ASSERT_TRUE(type(p, "Return Up Up Up Return"));
    EXPECT_TRUE(waitForState([&] { return lineCount() >= 1; })) << p.out();
    ASSERT_TRUE(type(p, "Return Up Up Return"));
    EXPECT_TRUE(waitForState([&] { return lineCount() >= 2; })) << p.out();
    ASSERT_TRUE(type(p, "Return Up Return"));
    EXPECT_EQ(p.waitExit(60s), 0) << p.out();

    const std::string start = (dir / "my sets").string();
    EXPECT_EQ(names(), "--filename=" + start + "/\n--filename=" + start + "/Fractal1\n");
    std::filesystem::remove_all(dir);
}

// How often `text` stands in the output.
std::size_t occurrences(const std::string& out, const std::string& text)
{
    std::size_t n = 0;
    for (auto at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
        ++n;
    return n;
}

// Waits until `text` stands in the output at least `count` times.
bool waitForCount(ChildProcess& p, const std::string& text, std::size_t count,
                  std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (occurrences(p.out(), text) < count) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        p.waitForOutput("\x01 never printed", 100ms);  // reads what came meanwhile
    }
    return true;
}

std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two deep views (3e-12 wide, names over 40 characters, an escape bound
// whose text is longer than the field) loaded with --bench:. With the
// "Fractal information" box open, Shift+Left steps to the other record;
// Enter then writes the box's untouched rows back into its own record, and
// "Save to disk" (a stand-in zenity answering) writes the very bytes that
// were loaded, also under the name "x.FRAC2".
TEST(MenuBinary, InformationAndSaveKeepADeepSetByteForByte)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        ZENTROP_WINDOW_TEST_CANNOT_RUN("xdotool is not installed");
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zentrop-deep-set-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "bin");
    const std::vector<std::pair<long double, long double>> corners = {
        {-0.74364388703715870475L, 0.13182590420531197049L},
        {-1.25066060006470003651L, 0.02012398324564423458L}};
    std::vector<FractalRecord> set;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        FractalRecord r = testsupport::mandelbrotRecord(
            "A deep view with a name longer than the field, number " + std::to_string(i), 3 + int(i), 900);
        r.xMin = corners[i].first;
        r.xMax = r.xMin + 3e-12L;
        r.yMin = corners[i].second;
        r.yMax = r.yMin + 3e-12L;
        r.cx = -0.12345678901234567891L;
        r.maxSizeSquared = 3e40L;
        r.paletteType = int(i);
        set.push_back(r);
    }
    const auto loaded = dir / "deep.frac2";
    testsupport::writeSetFile(loaded, set);
    const auto answer = dir / "answer";
    std::ofstream(dir / "bin" / "zenity") << "#!/bin/sh\ncat '" << answer.string() << "'\n";
    std::filesystem::permissions(dir / "bin" / "zenity", std::filesystem::perms::owner_all);
    const char* path = getenv("PATH");
    ChildProcess p({testsupport::zentropBinary(), "--cpu2", "--bench:" + loaded.string()},
                   {{"PATH", (dir / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")}});
    ASSERT_TRUE(p.waitForOutput("Total rendering time", 120s)) << p.out();
    ASSERT_FALSE(testsupport::focusWindowOf(p.pid()).empty());

    // "Information" is the sixth item from the end of "File". Only an open
    // box echoes keys ("Key code is", End = 269), which tells that it is up.
    bool open = false;
    for (int attempt = 1; attempt <= 5 && !open; ++attempt) {
        ASSERT_TRUE(xdotool("key --delay 200 Return Up Up Up Up Up Up Return End"));
        open = waitForCount(p, "Key code is 269 ", 1, 15s);
        if (!open)
            xdotool("key --delay 200 Escape Escape");
    }
    ASSERT_TRUE(open) << p.out();
    const std::size_t firstShown = occurrences(p.out(), set[0].name + " Z-range");
    ASSERT_TRUE(xdotool("keydown shift key Left keyup shift"));
    ASSERT_TRUE(waitForCount(p, set[0].name + " Z-range", firstShown + 1, 30s)) << p.out();
    ASSERT_TRUE(xdotool("key Return"));
    ASSERT_TRUE(p.waitForOutput("Fractal parameters changed", 30s)) << p.out();

    std::size_t saves = 0;
    for (const char* name : {"out.frac2", "x.FRAC2"}) {
        SCOPED_TRACE(name);
        std::ofstream(answer) << (dir / name).string() << "\n";
        ASSERT_TRUE(xdotool("key --delay 200 Return Up Up Return"));
        ASSERT_TRUE(waitForCount(p, "Saved fractal 1\n", ++saves, 30s)) << p.out();
        EXPECT_TRUE(readBytes(dir / name) == readBytes(loaded)) << "byte-identical";
    }
    EXPECT_EQ(p.out().find("lost precision"), std::string::npos) << p.out();

    ASSERT_TRUE(xdotool("key --delay 200 Return Up Return"));
    EXPECT_EQ(p.waitExit(60s), 0) << p.out();
    std::filesystem::remove_all(dir);
}

}  // namespace
