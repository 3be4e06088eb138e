/*
 * Forwards the lookup to GLFW and casts its pointer type to GLProc.
 */
#include "platform/gl_procs.h"

#include <GLFW/glfw3.h>

namespace platform {

GLProc glProcAddress(const char* name)
{
    return reinterpret_cast<GLProc>(glfwGetProcAddress(name));
}

}  // namespace platform
