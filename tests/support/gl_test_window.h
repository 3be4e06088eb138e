// Test support: a real GLFW window with a current OpenGL context, for tests
// that draw and read pixels back (runs under Xvfb with Mesa).
#pragma once

struct GLFWwindow;

namespace testsupport {

class GLTestWindow {
public:
    // Opens a visible window of the given size and makes its context current.
    // It neither takes the keyboard focus nor covers the windows already open.
    GLTestWindow(int width = 1024, int height = 768, const char* title = "zentrop-test");
    ~GLTestWindow();
    GLTestWindow(const GLTestWindow&) = delete;
    GLTestWindow& operator=(const GLTestWindow&) = delete;

    GLFWwindow* window() const { return window_; }
    bool ok() const { return window_ != nullptr; }

    // Reads the RGB colour of framebuffer pixel (x, y), y counted from the top.
    void readPixel(int x, int y, unsigned char rgb[3]) const;

    // Sends the window a WM_PROTOCOLS message as a window manager does
    // (`protocol` "WM_DELETE_WINDOW" asks it to close) and waits until the
    // display server has delivered it.
    void sendProtocolMessage(const char* protocol) const;

    // The same message as another client would send it, through a
    // connection of its own: callable from any thread, also while the
    // window's own thread is busy.
    void sendProtocolMessageAsAnotherClient(const char* protocol) const;

private:
    GLFWwindow* window_ = nullptr;
    unsigned long xWindow_ = 0;
    int width_, height_;
};

}  // namespace testsupport
