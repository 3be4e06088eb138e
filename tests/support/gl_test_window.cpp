#include "support/gl_test_window.h"

#include <GL/gl.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace testsupport {

GLTestWindow::GLTestWindow(int width, int height, const char* title) : width_(width), height_(height)
{
    static const bool initialised = glfwInit() == GLFW_TRUE;
    if (!initialised)
        return;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window_ = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (window_) {
        glfwMakeContextCurrent(window_);
        glViewport(0, 0, width, height);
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
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

void GLTestWindow::sendProtocolMessage(const char* protocol) const
{
    Display* display = glfwGetX11Display();
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = glfwGetX11Window(window_);
    ev.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display, protocol, False));
    XSendEvent(display, ev.xclient.window, False, NoEventMask, &ev);
    XSync(display, False);
}

}  // namespace testsupport
