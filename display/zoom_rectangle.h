// The zoom rectangle the user drags, drawn over the image.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

struct ImagePoint {
    float x, y;
};

// The rectangle's corners (x0, y0), (x0, y1), (x1, y1), (x1, y0) from window
// pixels into image coordinates. None for a framebuffer without area (a
// minimized window), which has no scale.
std::optional<std::array<ImagePoint, 4>> zoomRectangleCorners(int x0, int y0, int x1, int y1,
                                                              std::uint64_t imageWidth,
                                                              std::uint64_t imageHeight,
                                                              int framebufferWidth,
                                                              int framebufferHeight);

// Draws the rectangle of `selectionX0` .. `selectionY1` as a 2-pixel yellow
// line loop in the image view, when `selectionVisible` is set. Leaves colour,
// enables and line width as it found them.
void drawZoomRectangle();
