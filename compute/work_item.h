// A rectangle of a CPU frame for the scalar formulas (computeRectangle): the
// pixels it covers and the whole frame's view rectangle and constant,
// already rounded to the working type it is computed in.
#pragma once
#include <cstdint>

template <typename T>
struct WorkItem {
    std::int32_t x0 = 0, x1 = 0;  // columns x0 <= x < x1
    std::int32_t y0 = 0, y1 = 0;  // rows y0 <= y < y1
    T xMin = 0, xMax = 0, yMin = 0, yMax = 0, cx = 0, cy = 0;
};
