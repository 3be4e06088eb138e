#include "display/reshape.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <iostream>
#include <string>

#include "compute/compute_state.h"
#include "display/display_state.h"
#include "toolkit/message_overlay.h"
#include "toolkit/text.h"
#include "toolkit/text_input.h"

namespace {

void rescaleWidgets(int width, int height)
{
    const float fx = static_cast<float>(width) / screenWidth;
    const float fy = static_cast<float>(height) / screenHeight;
    std::cout << "Reshaping to " << width << "x" << height << std::endl;
    // "Reshapng" is the fixed log text: keep it so.
    std::cout << "Reshapng factors " << fx << ", " << fy << std::endl;
    std::cout << "old (x,y) =  " << menuBar.x << " " << menuBar.y << std::endl;
    std::cout << "new (x,y) =  " << menuBar.x * fx << " " << menuBar.y * fy << std::endl;

    setWidgetSpace(width, height);
    std::cout << "scale " << scaleX << ", " << scaleY << std::endl;

    // The previous font stays when the file can no longer be loaded, so the
    // widgets keep drawing text (at the new size).
    if (std::string why; !createFont(menuBar.fontFile, &why)) {
        std::cout << "Could not load font " << fontFolder << menuBar.fontFile
                  << "; keeping the previous font" << std::endl;
        std::cout << why << std::endl;
    }
    menuBar.padX = 0.0f;
    menuBar.padY = 0.0f;
    updateFontScales();
    std::cout << "font scale " << fontScaleX << ", " << fontScaleY << std::endl;

    menuBar.x *= fx;
    menuBar.y *= fy;
    menuBar.Layout();
    // Rescales the whole stack of open boxes.
    if (currentTextInput)
        currentTextInput->ReshapeCallback(fx, fy);
}

}  // namespace

void reshapeFramebuffer(GLFWwindow* window, int width, int height)
{
    glViewport(0, 0, width, height);
    menuBar.window = window;
    infoDialog.window = window;
    setWorkingDirectory();
    std::cout << "Reshape callback" << std::endl;

    // A minimized window has no size to scale by.
    if (width > 0 && height > 0)
        rescaleWidgets(width, height);

    if (statusOverlay) {
        const PanelPosition at = statusPanelPosition(width, height);
        statusOverlay->x = at.x;
        statusOverlay->y = at.y;
    }
}

PanelPosition statusPanelPosition(int width, int height)
{
    return {0.6f * static_cast<float>(width), 0.3f * static_cast<float>(height)};
}

void reshapeCallback(GLFWwindow* window, int, int)
{
    int width = 0, height = 0;
    if (window)
        glfwGetFramebufferSize(window, &width, &height);
    reshapeFramebuffer(window, width, height);
}
