// OpenGL entry-point lookup, in place of wglGetProcAddress. Needs a current
// GLFW context.
#pragma once

namespace platform {

using GLProc = void (*)();

// Address of the named OpenGL entry point in the current context, or null.
GLProc glProcAddress(const char* name);

}  // namespace platform
