// OpenGL entry points looked up by name through GLFW, for the functions
// beyond OpenGL 1.x that the system library does not export. Needs a
// current GLFW context.
#pragma once

namespace platform {

using GLProc = void (*)();

// Address of the named OpenGL entry point in the current context, or null.
GLProc glProcAddress(const char* name);

}  // namespace platform
