// The GLX context and X display behind a GLFW window's OpenGL context: an
// OpenCL context that shares that window's OpenGL objects is created with
// these two handles.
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
