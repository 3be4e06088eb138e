#include "platform/native_handles.h"

#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace platform {

NativeGLHandles nativeGLHandles(GLFWwindow* window)
{
    NativeGLHandles h;
    if (!window)
        return h;
    h.glContext = reinterpret_cast<void*>(glfwGetGLXContext(window));
    h.display = reinterpret_cast<void*>(glfwGetX11Display());
    return h;
}

// Values of the cl_khr_gl_sharing property names, fixed by the extension.
std::intptr_t clGLContextProperty() { return 0x2008; }   // CL_GL_CONTEXT_KHR
std::intptr_t clGLDisplayProperty() { return 0x200A; }   // CL_GLX_DISPLAY_KHR

}  // namespace platform
