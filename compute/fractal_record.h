// One fractal parameter set: bounds, constant, formula, limits, palette,
// name and id.
#pragma once
#include <string>

static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "long double must be the x87 80-bit extended type");

struct FractalRecord {
    long double xMax = 0, xMin = 0, yMax = 0, yMin = 0;
    long double cx = 0, cy = 0;
    int type = 0;
    int maxIters = 0;
    long double maxSizeSquared = 0;
    int paletteType = 0;
    std::string name;
    int id = 0;
};
