/*
 * Opens a GLFW window with a current OpenGL context, for drawing tests, and reads single pixels
 * back from it. It also delivers WM_PROTOCOLS client messages to the window, either over GLFW's
 * own X connection or over a new one. GLFW is initialised once per process through a static; if
 * that or window creation fails, window_ stays null and ok() reports false.
 */
#include "support/gl_test_window.h"

#include <GL/gl.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace testsupport {

namespace {

void sendProtocol(Display* display, Window window, const char* protocol)
{
    // The event is built as a window manager sends it: type WM_PROTOCOLS, format 32, with the
    // protocol atom in data.l[0]. XSync waits until the server has handled the send.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display, protocol, False));
    XSendEvent(display, window, False, NoEventMask, &ev);
    XSync(display, False);
}

}  // namespace

GLTestWindow::GLTestWindow(int width, int height, const char* title) : width_(width), height_(height)
{
    // The static local runs glfwInit once, for the first window, and keeps its result for every
    // later window.
    static const bool initialised = glfwInit() == GLFW_TRUE;
    if (!initialised)
        return;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    // Tests of other programs may be typing into their own window on the
    // same display: a test window never takes the keyboard focus.
    glfwWindowHint(GLFW_FOCUSED, GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_FALSE);
    window_ = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (window_) {
        // Nor does it cover their windows, where they point and click.
        XLowerWindow(glfwGetX11Display(), glfwGetX11Window(window_));
        XFlush(glfwGetX11Display());
        glfwMakeContextCurrent(window_);
        glViewport(0, 0, width, height);
        // xWindow_ is kept so that sending as another client needs no GLFW call on another thread.
        xWindow_ = glfwGetX11Window(window_);
    }
}

GLTestWindow::~GLTestWindow()
{
    if (window_) {
        glfwMakeContextCurrent(nullptr);
        glfwDestroyWindow(window_);
    }
}

void GLTestWindow::readPixel(int x, int y, unsigned char rgb[3]) const
{
    // Alignment 1 packs the 3-byte row into rgb without padding. GL counts rows from the bottom,
    // so in a 64-pixel-high window y=0 reads row 63.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

void GLTestWindow::sendProtocolMessage(const char* protocol) const
{
    sendProtocol(glfwGetX11Display(), glfwGetX11Window(window_), protocol);
}

void GLTestWindow::sendProtocolMessageAsAnotherClient(const char* protocol) const
{
    // This connection is separate from GLFW's and is closed after the sync; if no display opens,
    // nothing is sent.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    sendProtocol(display, xWindow_, protocol);
    XCloseDisplay(display);
}

}  // namespace testsupport
