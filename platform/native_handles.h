// Native handles of a window's OpenGL context for OpenCL/OpenGL sharing, in
// place of the WGL context and device context (on X11: the GLX context and
// the X display).
#pragma once
#include <cstdint>

struct GLFWwindow;

namespace platform {

struct NativeGLHandles {
    void* glContext = nullptr;  // GLXContext
    void* display = nullptr;    // X11 Display*
};

NativeGLHandles nativeGLHandles(GLFWwindow* window);

// Context property names that carry these handles in an OpenCL context
// request (CL_GL_CONTEXT_KHR and CL_GLX_DISPLAY_KHR on X11).
std::intptr_t clGLContextProperty();
std::intptr_t clGLDisplayProperty();

}  // namespace platform
