// The program's handlers for a display that fails it, each case in a child
// process on the test display: a refused request about another client's
// window that has gone is reported and the session goes on; a refused
// request about the program's own resource and a lost connection end the
// process at once with the display's exit code and a line saying why.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/display_errors.h"
#include "support/child_process.h"
#include "support/window_tests.h"

namespace {

// A window of another client, gone by the time it is named.
void sendToAGoneWindowOfAnotherClient(Display* display)
{
    Display* other = XOpenDisplay(nullptr);
    const Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(other, gone);
    XCloseDisplay(other);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gone;
    event.xclient.format = 32;
    event.xclient.message_type = XInternAtom(display, "XdndStatus", False);
    XSendEvent(display, gone, False, NoEventMask, &event);
    XSync(display, False);
}

// A pixmap id of this client's own that names no pixmap.
void freeAPixmapThatWasNeverMade(Display* display)
{
    XFreePixmap(display, XAllocID(display));
    XSync(display, False);
}

// The X server goes away under the program.
void loseTheConnection(Display* display)
{
    shutdown(ConnectionNumber(display), SHUT_RDWR);
    XSync(display, False);
}

TEST(DisplayErrors, HandlersReportAndEndOnlyWhenTheDisplayFailsTheProgram)
{
    if (!getenv("DISPLAY"))
        ZENTROP_WINDOW_TEST_CANNOT_RUN("needs a display");
    struct Case {
        const char* name;
        std::function<void(Display*)> provoke;
        int code;  // the child's exit code; 0 when it went on
        const char* line;  // in what it printed
    };
    const Case cases[] = {
        {"another client's window is gone", sendToAGoneWindowOfAnotherClient, 0,
         "the window of another program is gone, going on"},
        {"a resource of this program", freeAPixmapThatWasNeverMade, platform::displayLostExitCode,
         "The display refused a request for this program's windows. Exiting"},
        {"the connection is lost", loseTheConnection, platform::displayLostExitCode,
         " was lost. Exiting"},
    };
    const std::string file = testing::TempDir() + "zentrop-x-errors-" + std::to_string(getpid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int code = testsupport::inChild([&] {
            if (!freopen(file.c_str(), "w", stdout))
                return 10;
            platform::installDisplayErrorHandlers();
            // Opened first, so a client that comes and goes later cannot have
            // this one's range of resource ids.
            Display* display = XOpenDisplay(nullptr);
            if (!display)
                return 11;
            c.provoke(display);
            // The session goes on: the connection still answers.
            XSync(display, False);
            XCloseDisplay(display);
            return 0;
        });
        std::ifstream in(file);
        const std::string out((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(code, c.code) << out;
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
    std::remove(file.c_str());
}

}  // namespace
