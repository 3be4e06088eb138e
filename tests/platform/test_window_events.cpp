// Taking the window manager's close request out of the event queue while
// every other event stays queued, in order, for GLFW's next poll.
#include <gtest/gtest.h>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include <string>
#include <vector>

#include "platform/window_events.h"
#include "support/gl_test_window.h"
#include "support/window_tests.h"

namespace {

TEST(CloseRequest, IsTakenAloneAndOtherEventsStayQueuedInOrder)
{
    // A null window gives false; this is checked before any window exists.
    EXPECT_FALSE(platform::takeCloseRequest(nullptr));
    testsupport::GLTestWindow w(64, 64);
    if (!w.ok())
        ZENTROP_WINDOW_TEST_CANNOT_RUN("no window");
    Display* display = glfwGetX11Display();
    const Window window = glfwGetX11Window(w.window());
    // Polling first handles the events from creating the window, so the next check starts with no
    // request queued.
    glfwPollEvents();
    EXPECT_FALSE(platform::takeCloseRequest(w.window())) << "none has come";

    // The close request sits between two other protocol messages, so taking it must reach past the
    // first and leave both.
    w.sendProtocolMessage("ZENTROP_BEFORE");
    w.sendProtocolMessage("WM_DELETE_WINDOW");
    w.sendProtocolMessage("ZENTROP_AFTER");

    // Taking the request also raises GLFW's should-close flag.
    EXPECT_TRUE(platform::takeCloseRequest(w.window()));
    EXPECT_TRUE(glfwWindowShouldClose(w.window()));
    EXPECT_FALSE(platform::takeCloseRequest(w.window())) << "taken once";

    std::vector<std::string> queued;
    XEvent ev;
    // XCheckTypedWindowEvent removes matching ClientMessage events in queue order; data.l[0] holds
    // the protocol atom the sender put there.
    while (XCheckTypedWindowEvent(display, window, ClientMessage, &ev)) {
        char* name = XGetAtomName(display, static_cast<Atom>(ev.xclient.data.l[0]));
        queued.emplace_back(name ? name : "");
        XFree(name);
    }
    EXPECT_EQ(queued, (std::vector<std::string>{"ZENTROP_BEFORE", "ZENTROP_AFTER"}));
}

}  // namespace
