// Which rectangle of the plane the window shows. A frame reaches the window
// some passes after its record was taken, and while a zoom animates the view
// runs ahead of the picture; a rectangle drawn over the picture is mapped
// through the rectangle of the frame on screen. Finished frames carry their
// rectangle through the frame-buffer pool; the shared textures have theirs
// noted here by the dispatcher. All under one lock of its own.
#pragma once
#include <cstddef>
#include <optional>

#include "compute/fractal_record.h"

struct PlaneRect {
    long double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

PlaneRect planeRectOf(const FractalRecord& record);

// Display: it shows a frame of `rect`.
void noteFrameShown(const PlaneRect& rect);

// Dispatcher: it has just computed `rect` into shared texture `index`.
void noteSharedTextureRect(std::size_t index, const PlaneRect& rect);
// Display: it shows shared texture `index`.
void noteSharedTextureShown(std::size_t index);

// The rectangle of the frame on screen; none before a frame was shown.
std::optional<PlaneRect> shownPlaneRect();
