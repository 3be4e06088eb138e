/*
 * Maps the dragged selection from framebuffer pixels into image coordinates and draws it as a line
 * loop over the image. drawZoomRectangle reads the shared selection and image size, asks
 * zoomRectangleCorners for the corners, and restores the GL state it changes.
 */
#include "display/zoom_rectangle.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include "compute/compute_state.h"
#include "display/display_state.h"
#include "toolkit/text.h"

std::optional<std::array<ImagePoint, 4>> zoomRectangleCorners(int x0, int y0, int x1, int y1,
                                                              std::uint64_t imageWidth,
                                                              std::uint64_t imageHeight,
                                                              int framebufferWidth,
                                                              int framebufferHeight)
{
    if (framebufferWidth <= 0 || framebufferHeight <= 0)
        return std::nullopt;
    // The scale runs per axis. A 1024-wide image in a 512-wide framebuffer gives sx = 2, so window
    // x 100 lands at image x 200.
    const float sx = static_cast<float>(imageWidth) / static_cast<float>(framebufferWidth);
    const float sy = static_cast<float>(imageHeight) / static_cast<float>(framebufferHeight);
    const float left = static_cast<float>(x0) * sx, right = static_cast<float>(x1) * sx;
    const float top = static_cast<float>(y0) * sy, bottom = static_cast<float>(y1) * sy;
    return std::array<ImagePoint, 4>{{{left, top}, {left, bottom}, {right, bottom}, {right, top}}};
}

void drawZoomRectangle()
{
    if (!selectionVisible || !mainWindow)
        return;
    int fbWidth = 0, fbHeight = 0;
    glfwGetFramebufferSize(mainWindow, &fbWidth, &fbHeight);
    const auto corners = zoomRectangleCorners(selectionX0, selectionY0, selectionX1, selectionY1,
                                              imageWidth, imageHeight, fbWidth, fbHeight);
    if (!corners)
        return;
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LINE_BIT);
    // With depth testing and texturing off, the line is not hidden by the image quad's depth and
    // its colour is not modulated by the bound texture.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(2.0f);
    glColor3f(0.7f, 0.7f, 0.0f);
    glBegin(GL_LINE_LOOP);
    for (const ImagePoint& p : *corners)
        glVertex3f(p.x, p.y, 0.0f);
    glEnd();
    glPopAttrib();
}
