// Positions and sizes for the input callbacks: cursor to framebuffer pixels,
// wheel offsets to whole steps, a dragged rectangle to image pixels.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/input_callbacks.h"

namespace {

int truncateToInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    if (v <= lowest)
        return std::numeric_limits<int>::min();
    if (v >= highest)
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

}  // namespace

WindowSizes windowSizes(GLFWwindow* window)
{
    WindowSizes sizes;
    if (!window)
        return sizes;
    glfwGetWindowSize(window, &sizes.windowWidth, &sizes.windowHeight);
    glfwGetFramebufferSize(window, &sizes.framebufferWidth, &sizes.framebufferHeight);
    return sizes;
}

PixelPoint cursorToPixels(double x, double y, const WindowSizes& sizes)
{
    // An unscaled display takes the cursor position as it is.
    if (sizes.windowWidth > 0 && sizes.framebufferWidth > 0 &&
        sizes.framebufferWidth != sizes.windowWidth)
        x = x * sizes.framebufferWidth / sizes.windowWidth;
    if (sizes.windowHeight > 0 && sizes.framebufferHeight > 0 &&
        sizes.framebufferHeight != sizes.windowHeight)
        y = y * sizes.framebufferHeight / sizes.windowHeight;
    return {truncateToInt(x), truncateToInt(y)};
}

int wheelSteps(double offset)
{
    // Five steps in one direction already make a step through the list, so
    // any larger offset acts the same.
    constexpr double limit = 1000.0;
    if (!std::isfinite(offset))
        return 0;
    return truncateToInt(std::clamp(offset, -limit, limit));
}

std::optional<PixelRect> selectionInImagePixels(
    PixelPoint a, PixelPoint b, std::uint64_t imageWidth, std::uint64_t imageHeight,
    int framebufferWidth, int framebufferHeight)
{
    if (framebufferWidth <= 0 || framebufferHeight <= 0)
        return std::nullopt;
    const float sx = static_cast<float>(imageWidth) / static_cast<float>(framebufferWidth);
    const float sy = static_cast<float>(imageHeight) / static_cast<float>(framebufferHeight);
    PixelRect rect;
    rect.yMin = static_cast<float>(std::min(a.y, b.y)) * sy;
    rect.yMax = static_cast<float>(std::max(a.y, b.y)) * sy;
    rect.xMin = static_cast<float>(std::min(a.x, b.x)) * sx;
    rect.xMax = static_cast<float>(std::max(a.x, b.x)) * sx;
    return rect;
}
