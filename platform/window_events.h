// The window manager's request to close a window, found among the events
// that have arrived without handling any of them: for a main thread that
// is busy and must not run input callbacks meanwhile.
#pragma once

struct GLFWwindow;

namespace platform {

// Main thread, after GLFW is initialised. When a close request for
// `window` has arrived, takes it off the event queue, marks the window to
// close (glfwWindowShouldClose then reports it; GLFW's close callback is not
// called) and returns true. Every other event stays queued, in order, for
// the next event poll.
bool takeCloseRequest(GLFWwindow* window);

}  // namespace platform
