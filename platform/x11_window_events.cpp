#include "platform/window_events.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace platform {

bool windowEventsWaiting()
{
    Display* display = glfwGetX11Display();
    // Reads what has arrived on the connection without taking it off the
    // queue; GLFW's next poll handles it.
    return display && XEventsQueued(display, QueuedAfterReading) > 0;
}

}  // namespace platform
