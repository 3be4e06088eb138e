// Whether the window system has input or window events waiting for the
// next event poll: the frame loop redraws after any of them.
#pragma once

namespace platform {

// Main thread, after GLFW is initialised. False without a connection.
bool windowEventsWaiting();

}  // namespace platform
