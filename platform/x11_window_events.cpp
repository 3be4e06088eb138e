#include "platform/window_events.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace platform {

namespace {

struct CloseRequest {
    Window window;
    Atom protocols, deleteWindow;
};

Bool isCloseRequest(Display*, XEvent* event, XPointer arg)
{
    const auto* want = reinterpret_cast<const CloseRequest*>(arg);
    const XClientMessageEvent& m = event->xclient;
    return event->type == ClientMessage && m.window == want->window &&
           m.message_type == want->protocols && m.format == 32 &&
           static_cast<Atom>(m.data.l[0]) == want->deleteWindow;
}

}  // namespace

bool takeCloseRequest(GLFWwindow* window)
{
    Display* display = glfwGetX11Display();
    if (!display || !window)
        return false;
    static const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    static const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    CloseRequest want{glfwGetX11Window(window), protocols, deleteWindow};
    XEvent event;
    // Reads what has arrived on the connection and takes out the first
    // matching event only; the rest keep their order in the queue.
    if (!XCheckIfEvent(display, &event, isCloseRequest, reinterpret_cast<XPointer>(&want)))
        return false;
    glfwSetWindowShouldClose(window, GLFW_TRUE);
    return true;
}

}  // namespace platform
