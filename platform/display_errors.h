// What happens when the display fails the program. Xlib's own handlers end
// the process with exit() from whichever thread noticed, while the other
// threads still run: the process then hangs or crashes on its way out.
#pragma once

namespace platform {

// The exit code of a session ended by its display: the connection was lost
// (the X server ended, an ssh -X session dropped, the user logged out), or
// the display refused a request about the program's own windows.
inline constexpr int displayLostExitCode = 101;

// Installs the program's handlers for the whole process; any thread, any
// time (also before the display is opened). Libraries that set a handler of
// their own for a while (GLFW, Mesa) put the previous one back.
// - The connection is lost: a line says so, the console is flushed and the
//   process ends at once with displayLostExitCode.
// - The display refuses a request about a resource of another client (a
//   window that a dialog or a drag source had and has closed since): a line
//   says so and the session goes on.
// - Any other refused request: a line names it, and the process ends as for
//   a lost connection, since the program's own windows may be unusable.
void installDisplayErrorHandlers();

}  // namespace platform
