// The menus of the running program, driven from the keyboard with xdotool:
// "Quit" in the File menu ends the program in order, choosing an OpenCL
// device in the Devices menu has the kernels built for it, and the file
// dialogs start in the folder the program was started from.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ChildProcess;

bool xdotool(const std::string& args)
{
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(MenuBinary, QuitFromTheFileMenuShutsDownInOrder)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    ChildProcess p({testsupport::zentropBinary(), "--cpu2"});
    ASSERT_TRUE(p.waitForOutput("OpenGL 2.0 is ", 60s)) << p.out();
    const std::string window = "$(xdotool search --name '^Zentrop' | head -1)";
    ASSERT_TRUE(xdotool("windowfocus --sync " + window));

    // Enter opens "File"; Up wraps to its last item, "Quit"; Enter chooses it.
    ASSERT_TRUE(xdotool("key --delay 200 Return Up Return"));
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
        GTEST_SKIP() << "xdotool is not installed";
    std::string listing;
    testsupport::runToEnd({testsupport::zentropBinary(), "--list"}, &listing, 60s);
    if (listing.find(" Device ID: ") == std::string::npos)
        GTEST_SKIP() << "no OpenCL device";

    ChildProcess p({testsupport::zentropBinary(), "--cpu2"});
    ASSERT_TRUE(p.waitForOutput("OpenGL 2.0 is ", 60s)) << p.out();
    EXPECT_EQ(p.out().find("OpenCL double precison on "), std::string::npos);
    const std::string window = "$(xdotool search --name '^Zentrop' | head -1)";
    ASSERT_TRUE(xdotool("windowfocus --sync " + window));

    // "Devices" is the fourth bar item; its second item is the first device.
    ASSERT_TRUE(xdotool("key --delay 200 Left Return Down Return"));
    EXPECT_TRUE(p.waitForOutput("OpenCL double precison on ", 60s)) << p.out();

    // Back to "File" and its last item, "Quit".
    ASSERT_TRUE(xdotool("key --delay 200 Right Return Up Return"));
    EXPECT_EQ(p.waitExit(60s), 0) << p.out();
}

// The program moves its working directory to its own folder; the file
// dialogs still start in the folder it was started from. A stand-in zenity
// records the names it is given and cancels.
TEST(MenuBinary, TheFileDialogsStartWhereTheProgramWasStarted)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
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
    const std::string window = "$(xdotool search --name '^Zentrop' | head -1)";
    ASSERT_TRUE(xdotool("windowfocus --sync " + window));

    // "File": "Load from disk" is third from the end, "Save to disk" second.
    ASSERT_TRUE(xdotool("key --delay 200 Return Up Up Up Return"));
    ASSERT_TRUE(xdotool("key --delay 200 Return Up Up Return"));
    ASSERT_TRUE(xdotool("key --delay 200 Return Up Return"));
    EXPECT_EQ(p.waitExit(60s), 0) << p.out();

    std::ifstream in(log);
    const std::string names(std::istreambuf_iterator<char>(in), {});
    const std::string start = (dir / "my sets").string();
    EXPECT_EQ(names, "--filename=" + start + "/\n--filename=" + start + "/Fractal1\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
