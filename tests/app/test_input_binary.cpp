// The input and resize callbacks in the running program, driven as a user
// would with xdotool: a Shift chord shows the first record again, "Zoom"
// chosen with the keys arms a mouse drag that starts the animated zoom, and
// a window resize rescales the interface.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/window_tests.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ChildProcess;

bool xdotool(const std::string& args)
{
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Reads the program's output until `done` holds, for up to two minutes.
template <class F>
bool waitFor(ChildProcess& p, F done)
{
    for (int i = 0; i < 1200 && !done(); ++i)
        p.waitForOutput("\x01", 100ms);
    return done();
}

TEST(InputBinary, AUserStepsZoomsAndResizesTheRunningProgram)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        ZENTROP_WINDOW_TEST_CANNOT_RUN("xdotool is not installed");
    ChildProcess p({testsupport::zentropBinary(), "--cpu2"});
    ASSERT_TRUE(p.waitForOutput("OpenGL 2.0 is ", 60s)) << p.out();
    const std::string mandelbrot = "Mandelbrot Z-range:(-2.000000, -1.500000)-(2.000000, 1.500000)";
    ASSERT_EQ(count(p.out(), mandelbrot), 1u);

    // Keys go to the focused window.
    const std::string window = testsupport::focusWindowOf(p.pid());
    ASSERT_FALSE(window.empty());

    // Shift+Home applies and queues the first record again.
    // Shift held while Home is tapped, as a person does it.
    ASSERT_TRUE(xdotool("keydown Shift_L") && xdotool("key Home") && xdotool("keyup Shift_L"));
    EXPECT_TRUE(waitFor(p, [&] { return count(p.out(), mandelbrot) == 2; })) << p.out();

    // "Zoom" is the third item of the bar: two steps right, then Enter. The
    // drag then starts the zoom, whose first pass applies the current record.
    ASSERT_TRUE(xdotool("key Right") && xdotool("key Right") && xdotool("key Return"));
    ASSERT_TRUE(xdotool("mousemove --window " + window + " --sync 600 300") &&
                xdotool("mousedown 1") &&
                xdotool("mousemove --window " + window + " --sync 900 520") &&
                xdotool("mouseup 1"));
    EXPECT_TRUE(waitFor(p, [&] { return count(p.out(), mandelbrot) == 3; })) << p.out();

    ASSERT_TRUE(xdotool("windowsize --sync " + window + " 1000 600"));
    EXPECT_TRUE(p.waitForOutput("Reshape callback\nReshaping to 1000x600\n", 60s)) << p.out();

    // Closed as a window manager would: an orderly end.
    testsupport::closeWindowOf(p);
    EXPECT_EQ(p.waitExit(60s), 0);
}

}  // namespace
