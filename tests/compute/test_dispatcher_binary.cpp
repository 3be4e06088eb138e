// The real binary computes its first frames on the dispatcher thread and
// shuts it down cleanly when the window closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "support/child_process.h"

using namespace std::chrono_literals;

TEST(DispatcherBinary, FirstFramesAreTimedAndTheDispatcherStopsOnClose)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb (scripts/test.sh)";
    testsupport::ChildProcess p({testsupport::zentropBinary()});
    // The frame wait's result is checked only after the close request, so a run with no frame
    // still closes the window before failing.
    const bool framed = p.waitForOutput("Frame time ", 120s);
    // Waits for the end of the frame-time line so the whole line is in the output; its result is
    // not checked.
    p.waitForOutput(" s\n", 10s);
    testsupport::closeWindowOf(p);
    const auto code = p.waitExit(60s);
    ASSERT_TRUE(framed) << p.out();
    ASSERT_TRUE(code.has_value()) << "did not end after the close request:\n" << p.out();
    EXPECT_EQ(*code, 0) << p.out() << p.err();

    const auto out = testsupport::lines(p.out());
    const auto opengl = std::find(out.begin(), out.end(), "OpenGL 2.0 is Available");
    const auto frame = std::find_if(out.begin(), out.end(),
                                    [](const std::string& l) { return l.rfind("Frame time ", 0) == 0; });
    ASSERT_NE(frame, out.end());
    // A missing OpenGL line gives `out.end()`, which is never less than a found frame, so this
    // check fails.
    EXPECT_LT(opengl, frame) << p.out();
    EXPECT_TRUE(std::regex_match(*frame, std::regex("Frame time [0-9.e+-]+ s"))) << *frame;
    // The shutdown message must be the last line printed.
    EXPECT_EQ(out.back(), "Thread shutdown complete") << p.out();
}
